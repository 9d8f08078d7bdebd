#pragma once
// Scene wrappers, and the current scene (CZtSceneSelection).

#include <string>

#include "zolt/ZtResult.h"
#include "zolt/core/Scene.h"
#include "zolt/sdk/CZtUser_Item.h"

class CZtUser_ChannelRead;
class CZtUser_ItemGraph;

class CZtLoc_Scene {
public:
    CZtLoc_Scene() = default;
    explicit CZtLoc_Scene(zolt::Scene* scene) : scene_(scene) {}
    virtual ~CZtLoc_Scene() = default;

    bool test() const { return static_cast<bool>(scene_); }
    void clear() { scene_.reset(); }
    bool set(zolt::Scene* scene);
    // The scene, without a reference (null when none).
    zolt::Scene* raw() const { return scene_.get(); }

    // Items of a type (or of its sub-types): how many, and the i-th.
    ZtResult ItemCount(int type, unsigned* count) const;
    ZtResult ItemByIndex(int type, unsigned index, CZtLoc_Item& item) const;
    // The item with that identity, else that unique name.
    ZtResult ItemLookup(const char* identity, CZtLoc_Item& item) const;
    // Makes an item of a type (listeners hear of it).
    ZtResult ItemAdd(int type, CZtLoc_Item& item);
    ZtResult ItemRemove(CZtLoc_Item& item);
    // Marks the item modifier of that name for a new evaluation.
    ZtResult EvalModInvalidate(const char* modifierName);

protected:
    zolt::Ref<zolt::Scene> scene_;
};

class CZtUser_Scene : public CZtLoc_Scene {
public:
    using CZtLoc_Scene::CZtLoc_Scene;

    // Takes the scene of an item; false when it belongs to none.
    bool from(const CZtUser_Item& item);
    // Makes an item of a type code, or of a type name.
    bool NewItem(int type, CZtUser_Item& item);
    bool NewItem(const std::string& typeName, CZtUser_Item& item);
    // Removes an item of the scene.
    bool RemItem(CZtUser_Item& item);
    // Items of a type (or of its sub-types).
    unsigned ItemCount(int type) const;
    bool GetItem(int type, unsigned index, CZtUser_Item& item) const;
    // The item with that identity, else that unique name.
    bool GetItem(const std::string& identity, CZtUser_Item& item) const;
    // An item graph by name ("parent", "source", "reference", "itemGroups").
    bool GetGraph(const std::string& name, CZtUser_ItemGraph& graph) const;
    // A channel reader of the scene in an action ("edit", "setup"), or of the evaluated
    // values at the time when the action is null or empty.
    bool Channels(const char* action, double time, CZtUser_ChannelRead& reader) const;
};

class CZtSceneSelection {
public:
    // The current scene; false when no scene is current.
    bool Get(CZtUser_Scene& scene) const;
};
