#pragma once
// The instance of an "imageMap" item: the layer's texture locator (an item of type
// "txtrLocator" made with the layer) and the clip whose image it shows. The layer's
// effect is its string channel "effect".

#include "zolt/core/Item.h"
#include "zolt/core/ItemType.h"
#include "zolt/core/RefObject.h"

namespace zolt {

class TextureLayer : public RefObject {
public:
    explicit TextureLayer(Ref<Item> locator) : locator_(std::move(locator)) {}

    Item* locator() const { return locator_.get(); }
    Item* clip() const { return clip_.get(); }
    void setClip(Ref<Item> clip) { clip_ = std::move(clip); }

    // The package of the "imageMap" type: it makes the locator and this instance.
    static Ref<ItemPackage> package();

private:
    Ref<Item> locator_;
    Ref<Item> clip_;
};

} // namespace zolt
