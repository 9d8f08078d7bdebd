#pragma once
// The instance of an "imageMap" item: the layer's texture locator (an item of type
// "txtrLocator" made with the layer, and removed with it) and the clip whose image it
// shows. The layer's effect is its string channel "effect". Callers outside the host
// reach it through the Texture interface (IZtTexture), which it implements.

#include "zolt/core/Item.h"
#include "zolt/core/ItemType.h"
#include "zolt/core/RefObject.h"
#include "zolt/sdk/IZtTexture.h"

namespace zolt {

class TextureLayer : public RefObject, public IZtTexture {
public:
    // layer is the "imageMap" item whose instance this is; it owns this object.
    TextureLayer(Item& layer, Ref<Item> locator) : layer_(&layer), locator_(std::move(locator)) {}
    // The layer item lets the instance go (it leaves its scene): the instance forgets it.
    void detach() { layer_ = nullptr; }

    Item* locator() const { return locator_.get(); }
    void setLocator(Ref<Item> locator) { locator_ = std::move(locator); }
    Item* clip() const { return clip_.get(); }
    void setClip(Ref<Item> clip) { clip_ = std::move(clip); }

    // The Texture interface.
    ZtResult Locator(Item** locator) override;
    ZtResult SetClip(Item* clip) override;
    ZtResult SetEffect(const char* effect) override;

    // The package of the "imageMap" type: it makes the locator and this instance.
    static Ref<ItemPackage> package();

    // The item graphs that keep a layer's locator and clip, so that scene files keep
    // them: the layer links to its locator, and (a hierarchy) to its clip.
    static constexpr const char* LocatorGraph = "shadeLoc";
    static constexpr const char* ClipGraph = "shadeClip";

private:
    Item* layer_; // not owned; null once the layer item let this instance go
    Ref<Item> locator_;
    Ref<Item> clip_;
};

} // namespace zolt
