/*
 * Item package and methods for texture layers. The package makes each new layer's instance
 * together with a locator item, linked to it in LocatorGraph. After a scene loads, it reattaches
 * the locator and clip from their graph links. When the instance is dropped, it removes the
 * locator. The layer hands out its locator, sets or clears its clip link in ClipGraph, and writes
 * its effect channel.
 */
#include "zolt/core/TextureLayer.h"

#include "zolt/core/Host.h"

namespace zolt {

namespace {

class TextureLayerPackage : public ItemPackage {
public:
    Ref<RefObject> newInstance(Item& item) override
    {
        Scene* scene = item.scene();
        Host* host = scene ? scene->host() : nullptr;
        if (!host)
            return {};
        // A loaded layer finds its locator, and its clip, through their links after load.
        if (scene->loading())
            return makeRef<TextureLayer>(item, Ref<Item>());
        // If the locator cannot be made, the layer is still created without one; Locator then
        // answers ZTRC_NOTFOUND.
        Ref<Item> locator = scene->newItem(host->itemTypes().lookup("txtrLocator"));
        if (locator)
            scene->addGraph(TextureLayer::LocatorGraph).addLink(item, *locator);
        return makeRef<TextureLayer>(item, locator);
    }
    ZtResult afterLoad(Item& item) override
    {
        auto* layer = dynamic_cast<TextureLayer*>(item.instance().get());
        Scene* scene = item.scene();
        if (!layer || !scene)
            return ZT_OK;
        // Each of the layer's links is read at index 0. When a graph is missing, that reference is
        // left unset.
        if (ItemGraph* locators = scene->graph(TextureLayer::LocatorGraph))
            layer->setLocator(Ref<Item>(locators->forward(item, 0)));
        if (ItemGraph* clips = scene->graph(TextureLayer::ClipGraph))
            layer->setClip(Ref<Item>(clips->forward(item, 0)));
        return ZT_OK;
    }
    void instanceDropped(Item& item, const Ref<RefObject>& instance) override
    {
        (void)item;
        auto* layer = dynamic_cast<TextureLayer*>(instance.get());
        if (!layer)
            return;
        layer->detach();
        // The locator belongs to the layer: it goes with it (when the scene is being
        // cleared it has left the scene already).
        if (Item* locator = layer->locator(); locator && locator->scene())
            locator->scene()->removeItem(*locator);
    }
};

} // namespace

ZtResult TextureLayer::Locator(Item** locator)
{
    if (!locator)
        return ZTRC_INVALIDARG;
    if (!locator_)
        return ZTRC_NOTFOUND;
    // The caller receives a reference of its own.
    locator_->addRef();
    *locator = locator_.get();
    return ZT_OK;
}

ZtResult TextureLayer::SetClip(Item* clip)
{
    // A null clip clears the clip. The link is deleted only while the layer is in a scene that has
    // the clip graph, but clip_ is reset in every case.
    if (!clip) {
        if (clip_ && layer_ && layer_->scene())
            if (ItemGraph* clips = layer_->scene()->graph(ClipGraph))
                clips->deleteLink(*layer_, *clip_);
        clip_.reset();
        return ZT_OK;
    }
    Scene* scene = layer_ ? layer_->scene() : nullptr;
    Host* host = scene ? scene->host() : nullptr;
    // The clip must be in the layer's own scene and of a type that isA videoClip. Otherwise
    // nothing changes.
    if (!host || clip->scene() != scene || !host->itemTypes().isA(clip->type(), host->itemTypes().lookup("videoClip")))
        return ZTRC_INVALIDARG;
    clip_ = Ref<Item>(clip);
    // addGraph is asked to create the clip graph if it does not exist. The link goes at index 0,
    // which is where afterLoad reads it back.
    ItemGraph& clips = scene->addGraph(ClipGraph, true);
    clips.setLink(*layer_, 0, *clip, -1);
    return ZT_OK;
}

ZtResult TextureLayer::SetEffect(const char* effect)
{
    Scene* scene = layer_ ? layer_->scene() : nullptr;
    if (!effect || !scene)
        return ZTRC_INVALIDARG;
    // The text goes into the layer's "effect" channel, and the result is whatever writeChannel
    // returns.
    return scene->writeChannel(*layer_, layer_->channelIndex("effect"), "setup", 0.0, Value::string(effect));
}

Ref<ItemPackage> TextureLayer::package()
{
    return makeRef<TextureLayerPackage>();
}

} // namespace zolt
