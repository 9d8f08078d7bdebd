// "parvex.activate" through the host's command service: every state transition with
// the clip items, layers and channels it leaves, the effect and colour space of a layer
// by shading mode and channel use, outputs the registry does not know, and archive
// identifiers that try to break out of their arguments.

#include "OutputsFixture.h"

namespace {

// How the output is prepared before the action: Cleared is a fresh load, On is one activate, Off
// is two activates (on, then off).
enum class Start { Cleared, On, Off };
// Toggle sends the bare command, GivenTrue and GivenFalse append "true" and "false", and Query
// sends no command at all.
enum class Action { Toggle, GivenTrue, GivenFalse, Query };

const char* startName(Start s)
{
    return s == Start::Cleared ? "cleared" : s == Start::On ? "on" : "off";
}

const char* actionName(Action a)
{
    switch (a) {
    case Action::Toggle:
        return "toggle";
    case Action::GivenTrue:
        return "true";
    case Action::GivenFalse:
        return "false";
    default:
        return "query";
    }
}

class ActivateOutputTest : public OutputsFixture {
protected:
    // The material's identity comes first and the output id is quoted, so ids holding spaces,
    // quotes or braces stay one argument.
    std::string activate(const CZtUser_Item& material, const std::string& id)
    {
        return "parvex.activate " + material.GetIdentity() + " " + zt::Quote(id);
    }
};

} // namespace

TEST_F(ActivateOutputTest, TransitionTable)
{
    // In state, 1 means on, 0 means never switched on since the load, and -1 means switched off
    // after having been on.
    struct Row {
        Start start;
        Action action;
        int query;     // what the query answers before the action
        int state;     // "output_basecolor" afterwards
        size_t clips;  // clip items of the output afterwards
        unsigned maps; // image-map layers made for the output since it was cleared
    };
    // Trace of the On/Toggle row: setup switches the output on, so the query answers 1; the toggle
    // switches it off, giving state -1 and no clip, but the layer made during setup remains, so
    // maps is 1.
    const Row rows[] = {
        {Start::Cleared, Action::Toggle, 0, 1, 1, 1},
        {Start::Cleared, Action::GivenTrue, 0, 1, 1, 1},
        {Start::Cleared, Action::GivenFalse, 0, 0, 0, 0},
        {Start::Cleared, Action::Query, 0, 0, 0, 0},
        {Start::On, Action::Toggle, 1, -1, 0, 1},
        {Start::On, Action::GivenTrue, 1, 1, 1, 1},
        {Start::On, Action::GivenFalse, 1, -1, 0, 1},
        {Start::On, Action::Query, 1, 1, 1, 1},
        // Switched on again, the output shows its new clip in the layer it had.
        {Start::Off, Action::Toggle, 0, 1, 1, 1},
        {Start::Off, Action::GivenTrue, 0, 1, 1, 1},
        {Start::Off, Action::GivenFalse, 0, -1, 0, 1},
        {Start::Off, Action::Query, 0, -1, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(startName(row.start)) + " " + actionName(row.action));
        // Every row loads a fresh material, and mapsBefore is taken after the load, so only layers
        // made by these commands are counted.
        CZtUser_Item material = loaded(sample("bricks.pvxar"));
        const unsigned mapsBefore = count("imageMap");
        const std::string cmd = activate(material, "basecolor");
        // On needs one run; Off needs this run and a second one to switch the output off again.
        if (row.start != Start::Cleared) {
            ASSERT_EQ(run(cmd), ZT_OK);
        }
        if (row.start == Start::Off) {
            ASSERT_EQ(run(cmd), ZT_OK);
        }

        // The query is asked before the action to confirm that the starting state was reached.
        EXPECT_EQ(queryInt(cmd + " ?"), row.query);
        switch (row.action) {
        case Action::Toggle:
            EXPECT_EQ(run(cmd), ZT_OK);
            break;
        case Action::GivenTrue:
            EXPECT_EQ(run(cmd + " true"), ZT_OK);
            break;
        case Action::GivenFalse:
            EXPECT_EQ(run(cmd + " false"), ZT_OK);
            break;
        case Action::Query:
            break;
        }
        EXPECT_EQ(state(material, "basecolor"), row.state);
        // Only a positive state answers 1, so both 0 and -1 read back as 0.
        EXPECT_EQ(queryInt(cmd + " ?"), row.state > 0 ? 1 : 0);
        EXPECT_EQ(clips(material).size(), row.clips);
        EXPECT_EQ(count("imageMap") - mapsBefore, row.maps);
        // A clip and its layer are checked only when the row ends with the output on.
        if (row.clips == 1) {
            CZtUser_Item clip = clipOf(material, "basecolor");
            ASSERT_TRUE(clip.test());
            EXPECT_EQ(clip.Name(), "Bricks_basecolor");
            EXPECT_EQ(text(clip, "Output_Name"), "basecolor");
            EXPECT_EQ(text(clip, "pvxName"), text(material, "pvxName"));
            // "outmap_" names the layer, which shows the clip.
            CZtUser_Item layer;
            ASSERT_TRUE(CZtUser_Scene(scene.get()).GetItem(text(material, "outmap_basecolor"), layer));
            EXPECT_EQ(layer.Type(), CZtUser_SceneService().ItemType("imageMap"));
            CZtUser_ItemGraph source;
            CZtUser_Item shown;
            ASSERT_TRUE(source.from(layer, "source"));
            EXPECT_TRUE(source.Forward(layer, 0, shown));
            EXPECT_EQ(shown, clip);
            EXPECT_TRUE(imageOf(clip).test()) << "the clip hands out the rendered output";
            // The clip's refresh follows the material's.
            write(material, "Vdl.Refresh", zolt::Value::integer(4242));
            CZtUser_ChannelRead read;
            ASSERT_TRUE(read.from(clip));
            EXPECT_EQ(read.IValue(clip, "Vdl.Refresh"), 4242);
        }
    }
}

TEST_F(ActivateOutputTest, SwitchingOnAndOffNeverPilesUpLayers)
{
    CZtUser_Item material = loaded(sample("bricks.pvxar"));
    const unsigned maps = count("imageMap");
    const std::string cmd = activate(material, "roughness");
    // Six runs end with the output off and the seventh turns it on. Through all seven, only one
    // imageMap is added and only one ParvexOutput clip remains, so switching off removes the clip
    // and switching on reuses the layer.
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(run(cmd), ZT_OK);
    ASSERT_EQ(run(cmd), ZT_OK);
    EXPECT_EQ(state(material, "roughness"), 1);
    EXPECT_EQ(count("imageMap"), maps + 1);
    EXPECT_EQ(count("ParvexOutput"), 1u);
    // The one layer shows the one clip.
    CZtUser_Item layer;
    ASSERT_TRUE(CZtUser_Scene(scene.get()).GetItem(text(material, "outmap_roughness"), layer));
    CZtUser_ItemGraph source;
    ASSERT_TRUE(source.from(layer, "source"));
    // The layer has exactly one source link; a second link would mean an old clip was still
    // attached.
    ASSERT_EQ(source.Forward(layer), 1u);
    CZtUser_Item shown;
    ASSERT_TRUE(source.Forward(layer, 0, shown));
    EXPECT_EQ(shown, clipOf(material, "roughness"));
}

TEST_F(ActivateOutputTest, LayerEffectAndColourSpaceByShadingModeAndChannelUse)
{
    struct Row {
        int mode;
        const char* output; // bricks: basecolor baseColor, normal, roughness, height, metallic
        const char* effect; // "" : the host's default, none set
        const char* colorspace;
    };
    // Only basecolor gets the sRGB colour space. The effect depends on both mode and output:
    // roughness in mode 2, metallic in mode 0, and every output in mode 5 get no effect set.
    const Row rows[] = {
        {0, "basecolor", "diffColor", "vusk-default:sRGB"},
        {1, "basecolor", "baseUE", "vusk-default:sRGB"},
        {2, "basecolor", "albedoUT", "vusk-default:sRGB"},
        {0, "normal", "normal", "vusk-default:linear"},
        {2, "normal", "normalUT", "vusk-default:linear"},
        {0, "roughness", "rough", "vusk-default:linear"},
        {2, "roughness", "", "vusk-default:linear"},
        {1, "height", "bumpUE", "vusk-default:linear"},
        {0, "metallic", "", "vusk-default:linear"},
        {1, "metallic", "metallicUE", "vusk-default:linear"},
        {2, "metallic", "metallicUT", "vusk-default:linear"},
        {5, "basecolor", "", "vusk-default:sRGB"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.mode) + " " + row.output);
        CZtUser_Item material = loaded(sample("bricks.pvxar"));
        write(material, "pvxShadingMode", zolt::Value::integer(row.mode));
        ASSERT_EQ(run(activate(material, row.output)), ZT_OK);
        CZtUser_Item clip = clipOf(material, row.output);
        ASSERT_TRUE(clip.test());
        EXPECT_EQ(text(clip, "colorspace", "setup"), row.colorspace);
        CZtUser_Item layer;
        ASSERT_TRUE(CZtUser_Scene(scene.get()).GetItem(text(material, std::string("outmap_") + row.output), layer));
        EXPECT_EQ(text(layer, "effect", "setup"), row.effect);
        CZtUser_ChannelRead read;
        ASSERT_TRUE(read.from(layer));
        // No row inverts the layer.
        EXPECT_EQ(read.IValue(layer, "invert"), 0);
    }
}

TEST_F(ActivateOutputTest, LayerGoesBesideTheMaterialAtTheBaseShaderPosition)
{
    CZtUser_Item material = loaded(sample("bricks.pvxar"));
    CZtUser_SelectionService selection;
    CZtLoc_VMapPacketTranslation vmaps;
    ASSERT_TRUE(vmaps.autoInit());
    const std::string cmd = activate(material, "normal");

    ASSERT_EQ(run(cmd), ZT_OK);
    CZtUser_Item layer;
    ASSERT_TRUE(CZtUser_Scene(scene.get()).GetItem(text(material, "outmap_normal"), layer));
    CZtUser_Item parent;
    ASSERT_TRUE(material.GetParent(parent));
    // The parent holds the material, the new layer and the base shader, with the layer at index 1,
    // between the other two.
    ASSERT_EQ(parent.SubCount(), 3u);
    CZtUser_Item child;
    ASSERT_TRUE(parent.GetSubItem(1, child));
    EXPECT_EQ(child, layer) << "between the material and the base shader";
    // The locator is reached through the layer's texture interface; Locator hands it out through
    // raw, which is released after it has been wrapped.
    IZtTexture* texture = zt::UnkQuery<IZtTexture>(layer.raw());
    ASSERT_NE(texture, nullptr);
    zolt::Item* raw = nullptr;
    ASSERT_EQ(texture->Locator(&raw), ZT_OK);
    CZtUser_Item locator(raw);
    raw->release();
    EXPECT_EQ(text(locator, "uvMap", "setup"), "Texture") << "no vertex map selected";
    CZtLoc_ChannelRead setup;
    // The projection type is read with a channel reader on the "setup" action at time 0.
    ASSERT_TRUE(setup.set(scene.get(), "setup", 0.0));
    int projection = 0;
    ASSERT_EQ(setup.Integer(locator, static_cast<unsigned>(locator.ChannelIndex("projType")), &projection), ZT_OK);
    EXPECT_EQ(projection, 6);

    // Switched off and on with a vertex map selected: the same layer, the map's name.
    ASSERT_EQ(run(cmd), ZT_OK);
    const unsigned vmap = selection.LookupType("vmap");
    ASSERT_EQ(selection.Select(vmap, vmaps.Packet("UVChannel_2")), ZT_OK);
    ASSERT_EQ(run(cmd), ZT_OK);
    // The material still names the same layer, which now takes the selected map's name.
    EXPECT_EQ(text(material, "outmap_normal"), layer.GetIdentity());
    EXPECT_EQ(text(locator, "uvMap", "setup"), "UVChannel_2");
}

TEST_F(ActivateOutputTest, OutputsTheRegistryDoesNotKnowMakeNothing)
{
    CZtUser_Item material = loaded(sample("bricks.pvxar"));
    ASSERT_EQ(run(activate(material, "basecolor")), ZT_OK);
    const unsigned clipsBefore = count("ParvexOutput");
    const unsigned mapsBefore = count("imageMap");
    // The scene's total item count catches any item made by the failed command, not only clips and
    // layers.
    const unsigned itemsBefore = static_cast<unsigned>(scene->itemCount());

    // An unknown output fails, creates no clip, no layer, no item and no "output_" channel, and
    // leaves basecolor on.
    EXPECT_EQ(run(activate(material, "nosuchoutput")), ZTRC_FAILED);
    EXPECT_EQ(count("ParvexOutput"), clipsBefore);
    EXPECT_EQ(count("imageMap"), mapsBefore);
    EXPECT_EQ(static_cast<unsigned>(scene->itemCount()), itemsBefore);
    EXPECT_EQ(state(material, "basecolor"), 1);
    EXPECT_LT(material.ChannelIndex("output_nosuchoutput"), 0);

    // An empty name or an item without a key: refused, nothing happens, the query fails.
    EXPECT_EQ(run(activate(material, "")), ZTRC_INVALIDARG);
    EXPECT_EQ(count("ParvexOutput"), clipsBefore);
    EXPECT_EQ(queryInt(activate(material, "") + " ?"), -1);
    // A Parvex item made without loading an archive has no key, so activating is refused and its
    // query answers -1.
    CZtUser_Item bare = make("Parvex");
    EXPECT_EQ(run(activate(bare, "basecolor")), ZTRC_INVALIDARG);
    EXPECT_EQ(count("ParvexOutput"), clipsBefore);
    EXPECT_EQ(queryInt(activate(bare, "basecolor") + " ?"), -1);
}

TEST_F(ActivateOutputTest, TurningOffFindsTheClipByItsOutputNameFirst)
{
    // "height" is contained in the name of no other clip, but the clip of "metallic" is
    // renamed so that its unique name holds "height" and comes first among the links.
    CZtUser_Item material = loaded(sample("bricks.pvxar"));
    ASSERT_EQ(run(activate(material, "metallic")), ZT_OK);
    ASSERT_EQ(run(activate(material, "height")), ZT_OK);
    CZtUser_Item metallic = clipOf(material, "metallic");
    // The renamed metallic clip's name now contains "height". Switching height off must find its
    // clip through Output_Name and leave the metallic clip untouched.
    ASSERT_EQ(metallic.SetName("height_lookalike"), ZT_OK);

    ASSERT_EQ(run(activate(material, "height")), ZT_OK);
    EXPECT_EQ(state(material, "height"), -1);
    EXPECT_FALSE(clipOf(material, "height").test());
    EXPECT_TRUE(clipOf(material, "metallic").test()) << "the other output's clip stays";
    EXPECT_EQ(state(material, "metallic"), 1);
}

TEST_F(ActivateOutputTest, HostileIdentifiersStayOneArgument)
{
    CZtUser_Item material = loaded(fixture("hostile.pvxar"));
    // The ids carry quotes, braces, a newline and a trailing backslash, all of which could split
    // or end a command argument.
    const std::vector<std::string> ids{"base \"color\"", "n}orm{al item:Render", "two\nlines\\"};
    const unsigned items = static_cast<unsigned>(scene->itemCount());
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        ASSERT_EQ(run(activate(material, id)), ZT_OK);
        EXPECT_EQ(state(material, id), 1);
        CZtUser_Item clip = clipOf(material, id);
        ASSERT_TRUE(clip.test());
        EXPECT_EQ(text(clip, "Output_Name"), id);
        // The clip's name is the hostile archive's label followed by "_" and the output id.
        EXPECT_EQ(clip.Name(), "Evil \"Label\" {x} item.delete\nnext_" + id);
        EXPECT_TRUE(imageOf(clip).test());
    }
    // Per output a clip, a layer and its locator; nothing else was made or deleted.
    EXPECT_EQ(static_cast<unsigned>(scene->itemCount()), items + 3 * ids.size());
    // A second run toggles each output off, which removes every ParvexOutput clip.
    for (const std::string& id : ids)
        ASSERT_EQ(run(activate(material, id)), ZT_OK);
    EXPECT_EQ(count("ParvexOutput"), 0u);
}
