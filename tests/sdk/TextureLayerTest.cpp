// The Texture interface of image-map layers, found by GUID text through zt::UnkQuery.

#include "HostFixture.h"

#include "zolt/core/TextureLayer.h"
#include "zolt/sdk/IZtTexture.h"

namespace {

class TextureInterface : public HostFixture {
protected:
    IZtTexture* texture(const CZtUser_Item& layer)
    {
        // Queries the layer's raw item for the interface by GUID text. Items that do not offer it
        // give null, which the tests use to tell image maps from other item types.
        return static_cast<IZtTexture*>(zt::UnkQuery(layer.raw(), "6376d941-9437-4CF8-b6ec-ab50791fe60f"));
    }
};

TEST_F(TextureInterface, OnlyImageMapsOfferTheInterface)
{
    // Name and GUID map to each other both ways, so the text lookup and the typed query below
    // refer to the same interface.
    EXPECT_EQ(zt::LookupGUID("Texture"), IZtTexture::GUID);
    EXPECT_EQ(zt::InterfaceName(IZtTexture::GUID), "Texture");
    CZtUser_Item map = make("imageMap");
    IZtTexture* tex = texture(map);
    ASSERT_NE(tex, nullptr) << "found by GUID text in any letter case";
    // The typed query must return the very pointer the text query gave, not a second interface
    // object.
    EXPECT_EQ(zt::UnkQuery<IZtTexture>(map.raw()), tex);
    EXPECT_EQ(zt::UnkQuery(map.raw(), "00000000-0000-0000-0000-000000000000"), nullptr);
    // None of these item types offers the interface; the streamed type names the one that does in
    // a failure message.
    for (const char* type : {"Parvex", "ParvexOutput", "mask", "txtrLocator"})
        EXPECT_EQ(texture(make(type)), nullptr) << type;
    EXPECT_EQ(zt::UnkQuery(nullptr, IZtTexture::GUID), nullptr);
}

TEST_F(TextureInterface, LocatorClipAndEffect)
{
    CZtUser_Item map = make("imageMap");
    IZtTexture* tex = texture(map);
    ASSERT_NE(tex, nullptr);

    zolt::Item* raw = nullptr;
    // Locator reports through an out-parameter; the item is wrapped before its added reference is
    // released, so locator stays usable afterwards.
    ASSERT_EQ(tex->Locator(&raw), ZT_OK);
    CZtUser_Item locator(raw);
    raw->release(); // the reference Locator added for the caller
    EXPECT_EQ(locator.Type(), CZtUser_SceneService().ItemType("txtrLocator"));
    // Channel writes must be set up from the item first; the two writes show the locator is a
    // writable txtrLocator item.
    CZtUser_ChannelWrite setup;
    ASSERT_TRUE(setup.setupFrom(locator));
    EXPECT_TRUE(setup.Set(locator, "projType", 6));
    EXPECT_TRUE(setup.Set(locator, "uvMap", "Texture"));
    zolt::Item* second = nullptr;
    // A second call must give the same item, and a null out-parameter is refused.
    ASSERT_EQ(tex->Locator(&second), ZT_OK);
    CZtUser_Item again(second);
    second->release();
    EXPECT_EQ(again, locator) << "every call gives the layer's one locator";
    EXPECT_EQ(tex->Locator(nullptr), ZTRC_INVALIDARG);

    // The layer's implementation is reached through the item's instance so the test can read the
    // clip that SetClip stored.
    auto* layer = dynamic_cast<zolt::TextureLayer*>(map.raw()->instance().get());
    ASSERT_NE(layer, nullptr);
    CZtUser_Item clip = make("ParvexOutput");
    ASSERT_EQ(tex->SetClip(clip.raw()), ZT_OK);
    EXPECT_EQ(layer->clip(), clip.raw());
    zolt::Ref<zolt::Scene> other = host->newScene(false);
    CZtUser_Item stranger;
    ASSERT_TRUE(CZtUser_Scene(other.get()).NewItem("videoStill", stranger));
    // SetClip refuses an item of a non-clip type, the layer's own item, and a clip from a second
    // scene; after each refusal the clip set before must still be in place.
    const struct {
        const char* name;
        zolt::Item* clip;
    } refused[] = {
        {"not a clip", make("mask").raw()},
        {"the layer itself", map.raw()},
        {"a clip of another scene", stranger.raw()},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(tex->SetClip(c.clip), ZTRC_INVALIDARG) << c.name;
        EXPECT_EQ(layer->clip(), clip.raw()) << c.name;
    }
    // Null clears the clip rather than being refused.
    EXPECT_EQ(tex->SetClip(nullptr), ZT_OK);
    EXPECT_EQ(layer->clip(), nullptr);

    // SetEffect writes the effect channel in the Setup action, so both the direct value and the
    // channel reader see the new name.
    ASSERT_EQ(tex->SetEffect("albedoUT"), ZT_OK);
    EXPECT_EQ(value(map, "effect", zolt::ChannelLayer::Setup), zolt::Value::string("albedoUT"));
    CZtUser_ChannelRead read;
    ASSERT_TRUE(read.from(map));
    std::string effect;
    ASSERT_TRUE(read.GetString(map, "effect", effect));
    EXPECT_EQ(effect, "albedoUT");
    EXPECT_EQ(tex->SetEffect(nullptr), ZTRC_INVALIDARG);
}

TEST_F(TextureInterface, RemovedLayerRefusesChanges)
{
    CZtUser_Item map = make("imageMap");
    zolt::Ref<zolt::RefObject> instance = map.raw()->instance(); // outlives the layer's removal
    IZtTexture* tex = texture(map);
    ASSERT_NE(tex, nullptr);
    CZtUser_Item clip = make("videoStill");
    // After RemItem a fresh query gives null, while the interface obtained earlier refuses every
    // change with ZTRC_INVALIDARG.
    ASSERT_TRUE(CZtUser_Scene(scene.get()).RemItem(map));
    EXPECT_EQ(texture(map), nullptr) << "a removed item has no instance";
    EXPECT_EQ(tex->SetEffect("bump"), ZTRC_INVALIDARG);
    EXPECT_EQ(tex->SetClip(clip.raw()), ZTRC_INVALIDARG);
}

TEST_F(TextureInterface, RemovedLayerTakesItsLocatorAlong)
{
    // Each imageMap brings its own txtrLocator, so two maps give two locators; removing one map
    // removes exactly its locator.
    int locators = CZtUser_SceneService().ItemType("txtrLocator");
    CZtUser_Scene sc(scene.get());
    CZtUser_Item kept = make("imageMap");
    CZtUser_Item map = make("imageMap");
    ASSERT_EQ(sc.ItemCount(locators), 2u);
    zolt::Item* raw = nullptr;
    ASSERT_EQ(texture(map)->Locator(&raw), ZT_OK);
    CZtUser_Item locator(raw);
    raw->release();
    ASSERT_TRUE(sc.RemItem(map));
    EXPECT_EQ(sc.ItemCount(locators), 1u);
    EXPECT_EQ(locator.raw()->scene(), nullptr) << "the removed layer's locator left the scene";
    ASSERT_EQ(texture(kept)->Locator(&raw), ZT_OK);
    EXPECT_NE(raw->scene(), nullptr) << "the other layer keeps its locator";
    raw->release();

    // Closing the scene drops layers and locators together without touching the scene.
    make("imageMap");
    // closeScene must remove every item, the new map's locator included, leaving the scene empty.
    EXPECT_EQ(host->closeScene(*scene), ZT_OK);
    EXPECT_EQ(scene->itemCount(), 0);
}

} // namespace
