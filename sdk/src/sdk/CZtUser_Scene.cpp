/*
 * Wraps a scene: it counts, finds, adds and removes items, invalidates a modifier by name, and
 * hands out graph and channel-read wrappers bound to the scene. The CZtUser_ methods turn codes
 * into bool or counts and can bind from an item's scene. CZtSceneSelection binds to the current
 * host's current scene.
 */
#include "zolt/sdk/CZtUser_Scene.h"

#include "zolt/core/Host.h"
#include "zolt/sdk/CZtUser_ChannelRead.h"
#include "zolt/sdk/CZtUser_ItemGraph.h"

bool CZtLoc_Scene::set(zolt::Scene* scene)
{
    scene_ = zolt::Ref<zolt::Scene>(scene);
    return scene != nullptr;
}

ZtResult CZtLoc_Scene::ItemCount(int type, unsigned* count) const
{
    if (!scene_ || !count)
        return ZTRC_INVALIDARG;
    *count = static_cast<unsigned>(scene_->itemCount(type));
    return ZT_OK;
}

ZtResult CZtLoc_Scene::ItemByIndex(int type, unsigned index, CZtLoc_Item& item) const
{
    // A missing scene and a null from itemOfType both report not-found.
    zolt::Item* found = scene_ ? scene_->itemOfType(type, static_cast<int>(index)) : nullptr;
    if (!found)
        return ZTRC_NOTFOUND;
    item.set(found);
    return ZT_OK;
}

ZtResult CZtLoc_Scene::ItemLookup(const char* identity, CZtLoc_Item& item) const
{
    zolt::Item* found = scene_ && identity ? scene_->findItem(identity) : nullptr;
    if (!found)
        return ZTRC_NOTFOUND;
    item.set(found);
    return ZT_OK;
}

ZtResult CZtLoc_Scene::ItemAdd(int type, CZtLoc_Item& item)
{
    if (!scene_)
        return ZTRC_INVALIDARG;
    // A null result from newItem is reported as a general failure.
    zolt::Ref<zolt::Item> made = scene_->newItem(type);
    if (!made)
        return ZTRC_FAILED;
    item.set(made.get());
    return ZT_OK;
}

ZtResult CZtLoc_Scene::ItemRemove(CZtLoc_Item& item)
{
    if (!scene_ || !item.test())
        return ZTRC_INVALIDARG;
    return scene_->removeItem(*item.raw());
}

ZtResult CZtLoc_Scene::EvalModInvalidate(const char* modifierName)
{
    if (!scene_ || !modifierName)
        return ZTRC_INVALIDARG;
    scene_->invalidateModifier(modifierName);
    return ZT_OK;
}

bool CZtUser_Scene::from(const CZtUser_Item& item)
{
    return item.GetContext(*this);
}

bool CZtUser_Scene::NewItem(int type, CZtUser_Item& item)
{
    return ZtSucceeded(ItemAdd(type, item));
}

bool CZtUser_Scene::NewItem(const std::string& typeName, CZtUser_Item& item)
{
    zolt::Host* host = scene_ ? scene_->host() : nullptr;
    // The type name is resolved through the scene's host, and whatever code lookup returns is
    // passed on to ItemAdd.
    return host && NewItem(host->itemTypes().lookup(typeName), item);
}

bool CZtUser_Scene::RemItem(CZtUser_Item& item)
{
    return ZtSucceeded(ItemRemove(item));
}

unsigned CZtUser_Scene::ItemCount(int type) const
{
    unsigned n = 0;
    // The qualified call reaches the code-returning overload, which this class's own ItemCount
    // would otherwise hide.
    return ZtSucceeded(CZtLoc_Scene::ItemCount(type, &n)) ? n : 0;
}

bool CZtUser_Scene::GetItem(int type, unsigned index, CZtUser_Item& item) const
{
    return ZtSucceeded(ItemByIndex(type, index, item));
}

bool CZtUser_Scene::GetItem(const std::string& identity, CZtUser_Item& item) const
{
    return ZtSucceeded(ItemLookup(identity.c_str(), item));
}

bool CZtUser_Scene::GetGraph(const std::string& name, CZtUser_ItemGraph& graph) const
{
    return graph.from(*this, name);
}

bool CZtUser_Scene::Channels(const char* action, double time, CZtUser_ChannelRead& reader) const
{
    // A null action becomes an empty string, the same action the reader's timed from uses.
    return scene_ && reader.set(scene_.get(), action ? action : "", time);
}

bool CZtSceneSelection::Get(CZtUser_Scene& scene) const
{
    zolt::Host* host = zolt::Host::current();
    // Fails when there is no host or the host has no current scene.
    zolt::Scene* current = host ? host->currentScene() : nullptr;
    if (!current)
        return false;
    return scene.set(current);
}
