#pragma once
// A named item graph of a scene: directed links between items, ordered at both ends.
// An item's forward links are the items it links to; its reverse links are the items
// that link to it, in the position order the links were given ("parent": an item's
// one forward link is its parent, its reverse links are its children).

#include <map>
#include <string>
#include <vector>

#include "zolt/ZtResult.h"

namespace zolt {

class Item;
class Scene;

class ItemGraph {
public:
    // A hierarchy graph gives each item at most one forward link and refuses cycles.
    ItemGraph(Scene& scene, std::string name, bool hierarchy);

    const std::string& name() const { return name_; }
    bool isHierarchy() const { return hierarchy_; }

    int forwardCount(const Item& item) const;
    // The i-th item that item links to, null when out of range.
    Item* forward(const Item& item, int index) const;
    int reverseCount(const Item& item) const;
    // The i-th item that links to item, null when out of range.
    Item* reverse(const Item& item, int index) const;
    bool linked(const Item& from, const Item& to) const;

    // Appends a link at the end of both lists. An existing link stays where it is; in a
    // hierarchy the item's previous forward link is replaced.
    ZtResult addLink(Item& from, Item& to);
    // Makes from's link number fromIndex point to `to`, placed at toIndex among to's
    // reverse links (-1 or past the end: the end). A link beyond from's count is
    // appended; an existing link from -> to is moved rather than doubled.
    ZtResult setLink(Item& from, int fromIndex, Item& to, int toIndex);
    ZtResult deleteLink(Item& from, Item& to);

    // Drops every link of an item (it is being removed).
    void removeItem(const Item& item);

private:
    bool belongs(const Item& item) const;
    bool wouldCycle(const Item& from, const Item& to) const;
    void unlinkReverse(Item& from, Item& to);

    Scene& scene_;
    std::string name_;
    bool hierarchy_;
    std::map<const Item*, std::vector<Item*>> forward_;
    std::map<const Item*, std::vector<Item*>> reverse_;
};

} // namespace zolt
