/*
 * Keeps, for each type key, an ordered list of selection packets, with the most recent one last.
 * select replaces any packet that is same() as the new one, then appends the new one. deselect and
 * clear take packets out and pass them to release, which keeps the latest removed batch in
 * released_. count, recent, scan and at only read the lists. dropItem removes every packet that
 * points at a given item from every list, without calling release.
 */
#include "zolt/core/Selection.h"

#include <algorithm>

#include "zolt/core/Item.h"

namespace zolt {

// Gives 0 for any name other than the four listed, the empty name included.
unsigned Selection::lookupType(const std::string& name)
{
    if (name == "item") return ItemType;
    if (name == "channel") return ChannelType;
    if (name == "vmap") return VMapType;
    if (name == "cinema") return CinemaType;
    return 0;
}

bool Selection::select(unsigned type, Ref<SelectionPacket> packet)
{
    // A null packet or any type other than the four named leaves the selection unchanged.
    if (!packet || (type != ItemType && type != ChannelType && type != VMapType && type != CinemaType))
        return false;
    auto& list = packets_[type];
    // Dropping every packet the new one is same() as keeps each list free of duplicates and moves
    // a reselected packet to the end, where recent() finds it. For example, with [A, B], selecting
    // A2 where A2 is same() as A gives [B, A2].
    list.erase(std::remove_if(list.begin(), list.end(),
                   [&](const Ref<SelectionPacket>& p) { return p->same(*packet); }),
        list.end());
    list.push_back(std::move(packet));
    return true;
}

bool Selection::deselect(unsigned type, const SelectionPacket& packet)
{
    auto it = packets_.find(type);
    if (it == packets_.end())
        return false;
    auto& list = it->second;
    auto found = std::find_if(list.begin(), list.end(),
        [&](const Ref<SelectionPacket>& p) { return p->same(packet); });
    if (found == list.end())
        return false;
    // The Ref is copied before the erase so that the packet is still held when it reaches release.
    Ref<SelectionPacket> dropped = *found;
    list.erase(found);
    release({dropped});
    return true;
}

void Selection::clear(unsigned type)
{
    auto it = packets_.find(type);
    if (it == packets_.end())
        return;
    // The whole list moves out and the type's entry is erased, so afterwards count gives 0 and
    // every lookup for that type gives null.
    std::vector<Ref<SelectionPacket>> dropped = std::move(it->second);
    packets_.erase(it);
    if (!dropped.empty())
        release(std::move(dropped));
}

void Selection::release(std::vector<Ref<SelectionPacket>> dropped)
{
    // Only the latest batch is kept: each call replaces the previous vector, which lets go of that
    // batch's Refs.
    released_ = std::move(dropped);
}

int Selection::count(unsigned type) const
{
    auto it = packets_.find(type);
    return it == packets_.end() ? 0 : static_cast<int>(it->second.size());
}

SelectionPacket* Selection::recent(unsigned type) const
{
    auto it = packets_.find(type);
    if (it == packets_.end() || it->second.empty())
        return nullptr;
    return it->second.back().get();
}

// Walks a list one step at a time. A null prev gives the first packet; otherwise it gives the
// packet after prev, found by pointer identity. It gives null after the last packet or when prev
// is not in the list. Each step searches from the front, so a full walk is quadratic.
SelectionPacket* Selection::scan(unsigned type, const SelectionPacket* prev) const
{
    auto it = packets_.find(type);
    if (it == packets_.end())
        return nullptr;
    const auto& list = it->second;
    if (!prev)
        return list.empty() ? nullptr : list.front().get();
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        if (list[i].get() == prev)
            return list[i + 1].get();
    }
    return nullptr;
}

SelectionPacket* Selection::at(unsigned type, int index) const
{
    auto it = packets_.find(type);
    if (it == packets_.end() || index < 0 || index >= static_cast<int>(it->second.size()))
        return nullptr;
    return it->second[static_cast<size_t>(index)].get();
}

// Packets are matched by the item address they hold. These packets do not pass through release, so
// released_ is left as it was.
void Selection::dropItem(const Item& item)
{
    for (auto& [type, list] : packets_) {
        (void)type;
        list.erase(std::remove_if(list.begin(), list.end(),
                       [&](const Ref<SelectionPacket>& p) { return p->item() == &item; }),
            list.end());
    }
}

} // namespace zolt
