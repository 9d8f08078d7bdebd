#pragma once
// Item graph wrappers ("parent", "source", "reference", "itemGroups"). Links are
// ordered at both ends: an item's forward links are the items it links to, its reverse
// links the items that link to it (for "parent": its parent, and its children).

#include <string>

#include "zolt/ZtResult.h"
#include "zolt/core/Scene.h"
#include "zolt/sdk/CZtUser_Item.h"
#include "zolt/sdk/CZtUser_Scene.h"

class CZtLoc_ItemGraph {
public:
    CZtLoc_ItemGraph() = default;
    virtual ~CZtLoc_ItemGraph() = default;

    bool test() const;
    void clear();
    // Takes a scene's graph of that name; false when the scene has none.
    bool set(zolt::Scene* scene, const std::string& name);

    // Appends a link from -> to at the end of both lists; an existing link stays.
    ZtResult AddLink(const CZtLoc_Item& from, const CZtLoc_Item& to);
    // Makes from's link number fromIndex point to `to`, at position toIndex among the
    // items linked to `to` (-1 or past the end: the end).
    ZtResult SetLink(const CZtLoc_Item& from, int fromIndex, const CZtLoc_Item& to, int toIndex);
    ZtResult DeleteLink(const CZtLoc_Item& from, const CZtLoc_Item& to);
    ZtResult FwdCount(const CZtLoc_Item& item, unsigned* count) const;
    ZtResult FwdByIndex(const CZtLoc_Item& item, unsigned index, CZtLoc_Item& out) const;
    ZtResult RevCount(const CZtLoc_Item& item, unsigned* count) const;
    ZtResult RevByIndex(const CZtLoc_Item& item, unsigned index, CZtLoc_Item& out) const;

protected:
    zolt::ItemGraph* graph() const;

    zolt::Ref<zolt::Scene> scene_;
    std::string name_;
};

class CZtUser_ItemGraph : public CZtLoc_ItemGraph {
public:
    // The graph of that name in a scene, or in an item's scene.
    bool from(const CZtUser_Scene& scene, const std::string& name);
    bool from(const CZtUser_Item& item, const std::string& name);

    // Count of the items an item links to (0 on failure), and the i-th of them.
    unsigned Forward(const CZtUser_Item& item) const;
    bool Forward(const CZtUser_Item& item, unsigned index, CZtUser_Item& out) const;
    // Count of the items linked to an item (0 on failure), and the i-th of them.
    unsigned Reverse(const CZtUser_Item& item) const;
    bool Reverse(const CZtUser_Item& item, unsigned index, CZtUser_Item& out) const;
};
