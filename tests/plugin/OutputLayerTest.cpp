// setupOutputItem on its own: the effect, colour space and invert flag of channel uses
// the sample materials lack, the clip's name and channels, the output state and its
// link, the layer's place under a shader group, an output the registry does not hold,
// and the UV map of the selection.

#include "RegistryFixture.h"
#include "zolt/ZoltOutputHelpers.h"
#include "zolt/ZoltSceneHelpers.h"

namespace {

// One graph "Wood" with one output per channel use the tests look at.
const char* const kWoodXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<pvxdescription formatversion="1.1" asmuid="600">
  <graphs count="1">
    <graph pkgurl="pkg://tests/wood" label="Wood">
      <outputs count="6">
        <output uid="1" identifier="basecolor" format="0" mipmaps="0">
          <outputgui label="Base"><channels><channel names="baseColor"/></channels></outputgui>
        </output>
        <output uid="2" identifier="opacity" format="12" mipmaps="0">
          <outputgui label="Opacity"><channels><channel names="opacity"/></channels></outputgui>
        </output>
        <output uid="3" identifier="specular" format="0" mipmaps="0">
          <outputgui label="Specular"><channels><channel names="specular"/></channels></outputgui>
        </output>
        <output uid="4" identifier="gloss" format="12" mipmaps="0">
          <outputgui label="Gloss"><channels><channel names="glossiness"/></channels></outputgui>
        </output>
        <output uid="5" identifier="glow" format="0" mipmaps="0">
          <outputgui label="Glow"><channels><channel names="emissive"/></channels></outputgui>
        </output>
        <output uid="6" identifier="other" format="0" mipmaps="0">
          <outputgui label="Other"/>
        </output>
      </outputs>
      <inputs count="1">
        <input identifier="$outputsize" uid="10" type="8" default="1,1" alteroutputs="1,2,3,4,5,6">
          <inputgui label="Output Size" widget="slider"><guislider min="0,0" max="12,12"/></inputgui>
        </input>
      </inputs>
    </graph>
  </graphs>
</pvxdescription>
)";

// One constant recipe per output uid, 1 to 6: a single value for the two format-12 outputs and
// four values for the others.
const char* const kWoodRecipes = R"(<pvxrecipes>
  <recipe output="1" pattern="constant"><param name="color" value="0.5,0.4,0.3,1"/></recipe>
  <recipe output="2" pattern="constant"><param name="color" value="0.5"/></recipe>
  <recipe output="3" pattern="constant"><param name="color" value="0.2,0.2,0.2,1"/></recipe>
  <recipe output="4" pattern="constant"><param name="color" value="0.7"/></recipe>
  <recipe output="5" pattern="constant"><param name="color" value="1,0,0,1"/></recipe>
  <recipe output="6" pattern="constant"><param name="color" value="0,0,1,1"/></recipe>
</pvxrecipes>
)";

// Every output identifier, in description order. SetUp gives the material an output_ integer
// channel and an outmap_ string channel for each.
const char* const kOutputs[] = {"basecolor", "opacity", "specular", "gloss", "glow", "other"};

class OutputLayerTest : public RegistryFixture {
protected:
    // The material gets its channels before the package loads. load must report a new entry for
    // key, and pvxName then names that key.
    void SetUp() override
    {
        RegistryFixture::SetUp();
        const std::string id = material.GetIdentity();
        createChannels(material, {"pvxName string", "pvxShadingMode integer", "Vdl.Refresh integer"});
        for (const char* output : kOutputs) {
            runOk(std::string("channel.create output_") + output + " integer item:" + id);
            runOk(std::string("channel.create outmap_") + output + " string item:" + id);
        }
        ASSERT_EQ(load(key, pack("wood", kWoodXml, kWoodRecipes)), ParvexRegistry::LoadAdded);
        write(material, "pvxName", zolt::Value::string(key));
    }

    // A clip with the channels the output clip package gives it.
    CZtUser_Item newClip()
    {
        // Made as a "ParvexOutput" item, with the four channels the tests check on it.
        CZtUser_Item clip = make("ParvexOutput");
        createChannels(clip, {"Vdl.Refresh integer", "pvxName string", "outputName string", "Autoexport.Path string"});
        return clip;
    }

    // Activates the output in the registry and sets up a new clip for it.
    CZtUser_Item setUp(const std::string& output)
    {
        // activateOutput must return 0 before the clip is set up. Without activation,
        // setupOutputItem throws, as a later test shows.
        EXPECT_EQ(registry->activateOutput(key, output), 0) << output;
        CZtUser_Item clip = newClip();
        setupOutputItem(clip, material, output, key);
        return clip;
    }

    // Reads the Edit layer unless told otherwise; the tests pass Setup for the channels set on
    // that layer.
    std::string textOf(const CZtUser_Item& item, const std::string& channel,
        zolt::ChannelLayer layer = zolt::ChannelLayer::Edit)
    {
        std::string out;
        value(item, channel, layer).toString(out);
        return out;
    }

    int intOf(const CZtUser_Item& item, const std::string& channel)
    {
        int out = 0;
        value(item, channel).toInteger(out);
        return out;
    }

    // The layer's identity is taken from the material's outmap_ channel for that output and looked
    // up in the scene. A failed lookup fails the test but still returns the empty item.
    CZtUser_Item layerOf(const std::string& output)
    {
        CZtUser_Item layer;
        EXPECT_TRUE(CZtUser_Scene(scene.get()).GetItem(textOf(material, "outmap_" + output), layer)) << output;
        return layer;
    }

    const std::string key = "wood-key";
};

} // namespace

TEST_F(OutputLayerTest, EffectColourSpaceAndInvertByModeAndUse)
{
    struct Row {
        int mode;
        const char* output;
        const char* effect; // "": none set
        const char* colorspace;
        int invert;
    };
    // By these rows, opacity is inverted in every mode, and specular and basecolor are sRGB while
    // the others are linear. Gloss has no effect in mode 0, "other" has none in modes 0 and 1, and
    // basecolor has none in modes -1 and 3.
    const Row rows[] = {
        {0, "opacity", "dissolve", "vusk-default:linear", 1},
        {1, "opacity", "opacUE", "vusk-default:linear", 1},
        {2, "opacity", "", "vusk-default:linear", 1},
        {0, "specular", "specAmount", "vusk-default:sRGB", 0},
        {1, "specular", "specUE", "vusk-default:sRGB", 0},
        {2, "specular", "specUE", "vusk-default:sRGB", 0},
        {0, "gloss", "", "vusk-default:linear", 0},
        {2, "gloss", "smoothUT", "vusk-default:linear", 0},
        {0, "glow", "lumiAmount", "vusk-default:linear", 0},
        {2, "glow", "emisUT", "vusk-default:linear", 0},
        {0, "other", "", "vusk-default:linear", 0},
        {1, "other", "", "vusk-default:linear", 0},
        {-1, "basecolor", "", "vusk-default:sRGB", 0},
        {3, "basecolor", "", "vusk-default:sRGB", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.mode) + " " + row.output);
        write(material, "pvxShadingMode", zolt::Value::integer(row.mode));
        // The output state is set back to 0 so that each row's setup starts from it.
        write(material, std::string("output_") + row.output, zolt::Value::integer(0));
        CZtUser_Item clip = setUp(row.output);
        EXPECT_EQ(textOf(clip, "colorspace", zolt::ChannelLayer::Setup), row.colorspace);
        CZtUser_Item layer = layerOf(row.output);
        EXPECT_EQ(textOf(layer, "effect", zolt::ChannelLayer::Setup), row.effect);
        EXPECT_EQ(intOf(layer, "invert"), row.invert);
        // Clip and layer removed, so that the next row makes a layer of its own.
        ASSERT_TRUE(CZtUser_Scene(scene.get()).RemItem(clip));
        ASSERT_TRUE(CZtUser_Scene(scene.get()).RemItem(layer));
    }
}

TEST_F(OutputLayerTest, ClipChannelsNameStateAndLinks)
{
    CZtUser_Item clip = setUp("basecolor");
    // The clip's name joins the graph label and the output identifier, so Wood and basecolor give
    // "Wood_basecolor".
    EXPECT_EQ(clip.Name(), "Wood_basecolor");
    EXPECT_EQ(textOf(clip, "pvxName", zolt::ChannelLayer::Setup), key);
    EXPECT_EQ(textOf(clip, "outputName", zolt::ChannelLayer::Setup), "basecolor");
    EXPECT_EQ(textOf(clip, "Output_Name", zolt::ChannelLayer::Setup), "basecolor");
    // The registry's record of the output holds the temp path the clip exports to and the identity
    // of the layer made for it.
    const ParvexOutputUserData* data =
        ParvexOutputUserData::get(registry->getOutputFromName(key, 0, "basecolor"));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(textOf(clip, "Autoexport.Path", zolt::ChannelLayer::Setup), data->mTempPath);
    CZtUser_Item layer = layerOf("basecolor");
    EXPECT_EQ(data->mMapName, layer.GetIdentity());
    // A first setup from state 0 leaves the state at 1.
    EXPECT_EQ(intOf(material, "output_basecolor"), 1);

    CZtUser_ItemGraph source;
    ASSERT_TRUE(source.from(CZtUser_Scene(scene.get()), "source"));
    CZtUser_Item linked;
    // In the "source" graph the clip has exactly one forward link, to the material, and the layer
    // links to the clip.
    ASSERT_EQ(source.Forward(clip), 1u);
    ASSERT_TRUE(source.Forward(clip, 0, linked));
    EXPECT_EQ(linked, material);
    ASSERT_TRUE(source.Forward(layer, 0, linked));
    EXPECT_EQ(linked, clip);

    // The refresh channels are linked: the material's value reaches the clip.
    write(material, "Vdl.Refresh", zolt::Value::integer(77));
    EXPECT_EQ(intOf(clip, "Vdl.Refresh"), 77);

    // A call on an output in the state 1 turns the state's sign; from -1 it comes back
    // as 1, with the clip's link to the material set again rather than added twice.
    CZtUser_Item again = newClip();
    setupOutputItem(again, material, "basecolor", key);
    EXPECT_EQ(intOf(material, "output_basecolor"), -1);
    // A negative state other than -1 also has its sign turned: -3 gives 3.
    write(material, "output_basecolor", zolt::Value::integer(-3));
    CZtUser_Item third = newClip();
    setupOutputItem(third, material, "basecolor", key);
    EXPECT_EQ(intOf(material, "output_basecolor"), 3);
    // The third clip has a single forward link.
    EXPECT_EQ(source.Forward(third), 1u);
}

TEST_F(OutputLayerTest, LayerUnderAShaderGroupGoesLast)
{
    // The material and another item sit under a mask. After setup the mask holds three items, with
    // the glow layer last, at index 2.
    CZtUser_Item mask = make("mask");
    CZtUser_Item other = make("advancedMaterial");
    ASSERT_TRUE(SetParentAtPosition(material, mask, -1));
    ASSERT_TRUE(SetParentAtPosition(other, mask, -1));
    setUp("glow");
    ASSERT_EQ(mask.SubCount(), 3u);
    CZtUser_Item last;
    ASSERT_TRUE(mask.GetSubItem(2, last));
    EXPECT_EQ(last, layerOf("glow"));
}

TEST_F(OutputLayerTest, AnOutputTheRegistryDoesNotHoldTouchesNothing)
{
    // Nothing is activated in this test, so "basecolor" fails just like the unknown "nosuch". Each
    // call must throw ZTRC_FAILED as an unsigned and leave the clip's name, its outputName and the
    // scene's item count as they were.
    CZtUser_Item clip = newClip();
    const std::string name = clip.Name();
    const int items = scene->itemCount();
    for (const char* output : {"basecolor", "nosuch"}) {
        SCOPED_TRACE(output);
        try {
            setupOutputItem(clip, material, output, key);
            ADD_FAILURE() << "no exception";
        } catch (unsigned code) {
            EXPECT_EQ(code, ZTRC_FAILED);
        }
        EXPECT_EQ(clip.Name(), name);
        EXPECT_EQ(textOf(clip, "outputName", zolt::ChannelLayer::Setup), "");
        EXPECT_EQ(scene->itemCount(), items);
    }
}

TEST_F(OutputLayerTest, SelectionUVMap)
{
    // With no vmap selected the name is "Texture"; after "Weights" and then "UVs" are selected,
    // the result is "UVs".
    EXPECT_EQ(getSelectionUVMap(), "Texture");
    CZtUser_SelectionService selection;
    CZtLoc_VMapPacketTranslation vmaps;
    ASSERT_TRUE(vmaps.autoInit());
    const unsigned type = selection.LookupType("vmap");
    ASSERT_EQ(selection.Select(type, vmaps.Packet("Weights")), ZT_OK);
    ASSERT_EQ(selection.Select(type, vmaps.Packet("UVs")), ZT_OK);
    EXPECT_EQ(getSelectionUVMap(), "UVs");
}
