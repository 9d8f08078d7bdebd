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
        Ref<Item> locator = scene->newItem(host->itemTypes().lookup("txtrLocator"));
        return makeRef<TextureLayer>(locator);
    }
};

} // namespace

Ref<ItemPackage> TextureLayer::package()
{
    return makeRef<TextureLayerPackage>();
}

} // namespace zolt
