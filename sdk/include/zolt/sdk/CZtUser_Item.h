#pragma once
// Item wrappers. A wrapper holds a counted reference on one host item; a copy shares
// the item, and test() says whether one is held. CZtLoc_Item offers the host's item
// methods (result codes); CZtUser_Item adds the convenience methods the plug-in uses.

#include <string>

#include "zolt/ZtResult.h"
#include "zolt/core/Item.h"

class CZtUser_Scene;
class CZtUser_Item;

class CZtLoc_Item {
public:
    CZtLoc_Item() = default;
    explicit CZtLoc_Item(zolt::Item* item) : item_(item) {}
    virtual ~CZtLoc_Item() = default;

    // Whether an item is held.
    bool test() const { return static_cast<bool>(item_); }
    void clear() { item_.reset(); }
    // Holds the item (false and nothing held for null).
    bool set(zolt::Item* item);
    // The item's host interface, without a reference (null when none); stable for the
    // item's life, so its address can serve as a key.
    zolt::Item* raw() const { return item_.get(); }
    // The item's host interface with one reference added for the receiver, who must
    // release it (null when none).
    zolt::Item* get() const;

    // The identity, name and unique name; valid while the item lives.
    ZtResult Ident(const char** ident) const;
    ZtResult Name(const char** name) const;
    ZtResult UniqueName(const char** name) const;
    // Renames the item; its unique name is made again.
    ZtResult SetName(const char* name);
    ZtResult Type(int* type) const;
    // Makes parent the item's parent, as its last child; an empty parent leaves the item
    // without one.
    ZtResult SetParent(const CZtLoc_Item& parent);
    // Removes the item from its scene (listeners hear of it first).
    ZtResult Delete();
    // Index of a channel by name; ZTRC_NOTFOUND when the item has none of that name.
    ZtResult ChannelLookup(const char* name, unsigned* index) const;
    ZtResult ChannelCount(unsigned* count) const;
    // The item's children in the "parent" graph.
    ZtResult SubCount(unsigned* count) const;
    ZtResult SubByIndex(unsigned index, CZtLoc_Item& sub) const;

protected:
    zolt::Ref<zolt::Item> item_;
};

class CZtUser_Item : public CZtLoc_Item {
public:
    using CZtLoc_Item::CZtLoc_Item;
    using CZtLoc_Item::Ident;
    using CZtLoc_Item::Name;
    using CZtLoc_Item::SubCount;
    using CZtLoc_Item::Type;

    // The type code, -1 when no item is held.
    int Type() const;
    // Whether the item is of that type or of a sub-type of it.
    bool IsA(int type) const;
    // Index of a channel by name, -1 when absent (or no item is held).
    int ChannelIndex(const std::string& name) const;
    // Identity, unique name and name; empty when no item is held.
    std::string GetIdentity() const;
    std::string Ident() const { return GetIdentity(); }
    std::string GetUniqueName() const;
    std::string Name() const;
    // The item's scene; false for an item that belongs to none.
    bool GetContext(CZtUser_Scene& scene) const;
    // The item's parent in the "parent" graph; false when it has none.
    bool GetParent(CZtUser_Item& parent) const;
    // The item's children in the "parent" graph, in order.
    unsigned SubCount() const;
    bool GetSubItem(unsigned index, CZtUser_Item& sub) const;

    // Whether both wrap the same item.
    bool operator==(const CZtUser_Item& o) const { return raw() == o.raw(); }
    bool operator!=(const CZtUser_Item& o) const { return raw() != o.raw(); }
};
