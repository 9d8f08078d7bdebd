/*
 * Keeps a named graph of links between items of one scene in two maps: forward_ maps each item to
 * its ordered targets, and reverse_ maps each item to its ordered sources. Every operation updates
 * both maps, so each link appears once in each. In hierarchy mode an item has at most one forward
 * link, its parent at index 0, and a link that would make an item its own ancestor is refused.
 * deleteLink and removeItem erase lists that become empty.
 */
#include "zolt/core/ItemGraph.h"

#include <algorithm>

#include "zolt/core/Item.h"

namespace zolt {

namespace {

const std::vector<Item*>* listOf(const std::map<const Item*, std::vector<Item*>>& m, const Item& item)
{
    auto it = m.find(&item);
    return it == m.end() ? nullptr : &it->second;
}

void eraseOne(std::vector<Item*>& v, const Item* item)
{
    auto it = std::find(v.begin(), v.end(), item);
    if (it != v.end())
        v.erase(it);
}

} // namespace

ItemGraph::ItemGraph(Scene& scene, std::string name, bool hierarchy)
    : scene_(scene), name_(std::move(name)), hierarchy_(hierarchy)
{
}

bool ItemGraph::belongs(const Item& item) const
{
    return item.scene() == &scene_;
}

int ItemGraph::forwardCount(const Item& item) const
{
    auto* l = listOf(forward_, item);
    return l ? static_cast<int>(l->size()) : 0;
}

Item* ItemGraph::forward(const Item& item, int index) const
{
    auto* l = listOf(forward_, item);
    if (!l || index < 0 || index >= static_cast<int>(l->size()))
        return nullptr;
    return (*l)[static_cast<size_t>(index)];
}

int ItemGraph::reverseCount(const Item& item) const
{
    auto* l = listOf(reverse_, item);
    return l ? static_cast<int>(l->size()) : 0;
}

Item* ItemGraph::reverse(const Item& item, int index) const
{
    auto* l = listOf(reverse_, item);
    if (!l || index < 0 || index >= static_cast<int>(l->size()))
        return nullptr;
    return (*l)[static_cast<size_t>(index)];
}

bool ItemGraph::linked(const Item& from, const Item& to) const
{
    auto* l = listOf(forward_, from);
    return l && std::find(l->begin(), l->end(), &to) != l->end();
}

bool ItemGraph::wouldCycle(const Item& from, const Item& to) const
{
    if (!hierarchy_)
        return false;
    // Walks the parent chain upward from to. For example, with A linked to parent B, linking B to
    // A reaches B and is refused; a link from an item to itself is refused as well.
    for (const Item* up = &to; up; up = forward(*up, 0)) {
        if (up == &from)
            return true;
    }
    return false;
}

void ItemGraph::unlinkReverse(Item& from, Item& to)
{
    auto it = reverse_.find(&to);
    if (it != reverse_.end()) {
        eraseOne(it->second, &from);
        if (it->second.empty())
            reverse_.erase(it);
    }
}

ZtResult ItemGraph::addLink(Item& from, Item& to)
{
    if (!belongs(from) || !belongs(to) || wouldCycle(from, to))
        return ZTRC_INVALIDARG;
    // Adding a link that already exists changes nothing.
    if (linked(from, to))
        return ZT_OK;
    // In a hierarchy, an item that already has a parent is moved to the new one by replacing index
    // 0.
    if (hierarchy_ && forwardCount(from) > 0)
        return setLink(from, 0, to, -1);
    forward_[&from].push_back(&to);
    reverse_[&to].push_back(&from);
    return ZT_OK;
}

ZtResult ItemGraph::setLink(Item& from, int fromIndex, Item& to, int toIndex)
{
    if (!belongs(from) || !belongs(to) || wouldCycle(from, to))
        return ZTRC_INVALIDARG;
    std::vector<Item*>& fwd = forward_[&from];
    if (hierarchy_)
        fromIndex = 0;
    // A negative fromIndex appends at the end.
    if (fromIndex < 0)
        fromIndex = static_cast<int>(fwd.size());

    // An existing link from -> to is moved rather than doubled; one already at
    // fromIndex stays where it is (only its place among to's reverse links changes).
    auto existing = std::find(fwd.begin(), fwd.end(), &to);
    bool inPlace = false;
    if (existing != fwd.end()) {
        int at = static_cast<int>(existing - fwd.begin());
        unlinkReverse(from, to);
        // The existing link stays where it is when it is already at fromIndex, or when it is last
        // and fromIndex is at or past it. For example, with forward list [A,B,C], moving C to
        // index 5 changes nothing. Its reverse entry is removed and inserted again below at
        // toIndex.
        inPlace = at == fromIndex || (at == static_cast<int>(fwd.size()) - 1 && fromIndex >= at);
        if (!inPlace) {
            fwd.erase(existing);
            // Erasing shifts later entries down by one. For example, with [A,B,C], moving A to
            // index 2 leaves [B,C] and index 1, so A replaces C, giving [B,A], and C loses its
            // link.
            if (at < fromIndex)
                --fromIndex;
        }
    }
    if (inPlace) {
        // the forward list already holds the link at its place
    } else if (fromIndex < static_cast<int>(fwd.size())) {
        // The link already at this index is replaced, and its old target loses the matching
        // reverse entry.
        Item* old = fwd[static_cast<size_t>(fromIndex)];
        unlinkReverse(from, *old);
        fwd[static_cast<size_t>(fromIndex)] = &to;
    } else {
        fwd.push_back(&to);
    }
    std::vector<Item*>& rev = reverse_[&to];
    // A negative or out-of-range toIndex appends to the target's reverse list.
    if (toIndex < 0 || toIndex > static_cast<int>(rev.size()))
        toIndex = static_cast<int>(rev.size());
    rev.insert(rev.begin() + toIndex, &from);
    return ZT_OK;
}

ZtResult ItemGraph::deleteLink(Item& from, Item& to)
{
    auto it = forward_.find(&from);
    if (it == forward_.end() || std::find(it->second.begin(), it->second.end(), &to) == it->second.end())
        return ZTRC_NOTFOUND;
    eraseOne(it->second, &to);
    if (it->second.empty())
        forward_.erase(it);
    unlinkReverse(from, to);
    return ZT_OK;
}

void ItemGraph::removeItem(const Item& item)
{
    // Removes every link to or from the item in both directions, erasing partner lists that become
    // empty.
    if (auto it = forward_.find(&item); it != forward_.end()) {
        for (Item* to : it->second) {
            if (auto r = reverse_.find(to); r != reverse_.end()) {
                eraseOne(r->second, &item);
                if (r->second.empty())
                    reverse_.erase(r);
            }
        }
        forward_.erase(it);
    }
    if (auto it = reverse_.find(&item); it != reverse_.end()) {
        for (Item* from : it->second) {
            if (auto f = forward_.find(from); f != forward_.end()) {
                eraseOne(f->second, &item);
                if (f->second.empty())
                    forward_.erase(f);
            }
        }
        reverse_.erase(it);
    }
}

} // namespace zolt
