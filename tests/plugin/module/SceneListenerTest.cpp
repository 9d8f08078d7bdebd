// The scene item listener as the host drives it: a duplicated material item gets its own
// key and entry and renders on its own, deleting a material item takes its entry away,
// and channel notifications invalidate the item modifier only when they count.

#include <cstdio>
#include <fstream>

#include "../ScratchFolder.h"
#include "MaterialFixture.h"
#include "zolt/core/Scene.h"
#include "zolt/core/SceneFile.h"

namespace {

class SceneListenerTest : public MaterialFixture {
protected:
    CZtUser_Item duplicate(const CZtUser_Item& item)
    {
        zolt::Ref<zolt::Item> copy = scene->duplicateItem(*item.raw());
        EXPECT_TRUE(copy);
        return CZtUser_Item(copy.get());
    }

    // The output clip item linked to the material whose "outputName" is the output.
    CZtUser_Item clipOf(const CZtUser_Item& material, const std::string& output)
    {
        CZtUser_ItemGraph source;
        EXPECT_TRUE(source.from(material, "source"));
        for (unsigned i = 0; i < source.Reverse(material); ++i) {
            CZtUser_Item linked;
            std::string name;
            CZtUser_ChannelRead read;
            if (source.Reverse(material, i, linked) && read.from(linked)
                && read.GetString(linked, "outputName", name) && name == output)
                return linked;
        }
        ADD_FAILURE() << "no clip of " << output;
        return CZtUser_Item();
    }

    // The first pixel, RGBA8 packed R lowest, of the image the clip's filter makes.
    unsigned firstPixel(const CZtUser_Item& clip)
    {
        const int stack = clip.ChannelIndex("imageStack");
        CZtUser_ChannelRead read;
        zolt::Ref<zolt::RefObject> object;
        if (stack < 0 || !read.from(clip, 0.0) || ZtFailed(read.ValueObj(clip, static_cast<unsigned>(stack), object)))
            return 0;
        CZtUser_ImageFilter filter;
        CZtUser_Image image;
        int width = 0;
        int height = 0;
        if (!filter.set(object) || !CZtUser_ImageFilterMetrics(filter).Generate(width, height)
            || ZtFailed(filter.Generate(width, height, nullptr, image)))
            return 0;
        unsigned char rgba[4] = {0, 0, 0, 0};
        EXPECT_EQ(image.GetPixel(0, 0, 4, rgba), ZT_OK);
        return rgba[0] | rgba[1] << 8 | rgba[2] << 16 | static_cast<unsigned>(rgba[3]) << 24;
    }

    // The form's length for an item showing a key: 2 when the key has no material.
    size_t formLinesFor(const std::string& key)
    {
        CZtUser_Item probe = make("Parvex");
        CZtUser_ChannelWrite write;
        EXPECT_TRUE(write.from(probe));
        EXPECT_TRUE(write.Set(probe, "pvxName", key));
        return form(probe).size();
    }
};

} // namespace

TEST_F(SceneListenerTest, NewOrUnregisteredMaterialItemsAreLeftAlone)
{
    CZtUser_Item fresh = created();
    EXPECT_EQ(text(fresh, "pvxName"), "");
    CZtUser_Item copy = duplicate(fresh);
    EXPECT_EQ(text(copy, "pvxName"), "");

    CZtUser_ChannelWrite write;
    ASSERT_TRUE(write.from(fresh));
    ASSERT_TRUE(write.Set(fresh, "pvxName", std::string("Parvex0010xfeed")));
    CZtUser_Item unknown = duplicate(fresh);
    EXPECT_EQ(text(unknown, "pvxName"), "Parvex0010xfeed");
    EXPECT_LT(unknown.ChannelIndex("Autoexport.Enabled"), 0);
}

TEST_F(SceneListenerTest, DuplicateGetsItsOwnKeyEntryAndRender)
{
    CZtUser_Item original = loaded(sample("bricks.pvxar"));
    ASSERT_EQ(run("parvex.activate " + original.GetIdentity() + " basecolor"), ZT_OK);
    const std::string originalKey = text(original, "pvxName");
    const unsigned before = firstPixel(clipOf(original, "basecolor"));

    CZtUser_Item copy = duplicate(original);
    const std::string copyKey = text(copy, "pvxName");
    EXPECT_EQ(copyKey.rfind(copy.GetIdentity() + "0x", 0), 0u);
    EXPECT_EQ(text(original, "pvxName"), originalKey);
    EXPECT_EQ(text(copy, "pvxPath"), sample("bricks.pvxar"));
    EXPECT_EQ(copy.Name(), "Bricks" + copy.GetIdentity().substr(copy.GetIdentity().size() - 3));

    // The copy's form brings its activated output back on a clip of its own.
    form(copy);
    EXPECT_EQ(number(copy, "output_basecolor"), 1.0);
    const CZtUser_Item copyClip = clipOf(copy, "basecolor");
    EXPECT_NE(copyClip, clipOf(original, "basecolor"));
    EXPECT_EQ(firstPixel(copyClip), before);

    // A new mortar colour (the first pixel is a joint) on the copy renders the copy only.
    for (const char* component : {"mortar_color.R", "mortar_color.G", "mortar_color.B"})
        ASSERT_EQ(run(std::string("item.channel ") + component + " 0 item:" + copy.GetIdentity()), ZT_OK);
    EXPECT_NE(firstPixel(copyClip), before);
    EXPECT_EQ(firstPixel(clipOf(original, "basecolor")), before);

    // Each survives the other's deletion.
    CZtUser_Item(original).Delete();
    EXPECT_EQ(formLinesFor(originalKey), 2u);
    EXPECT_GT(formLinesFor(copyKey), 2u);
    EXPECT_EQ(queryValues("parvex.activate " + copy.GetIdentity() + " basecolor ?"), Strings{"1"});
}

// A second scene of the same session numbers its items anew: the copy made there may carry
// the identity of an item whose form an earlier scene showed last, and must still be set
// up as an item of its own.
TEST_F(SceneListenerTest, DuplicateInALaterSceneGetsItsOutputBack)
{
    const struct {
        const char* how;
        bool fromFile; // the earlier scene is saved and loaded, which builds its items' forms
        bool closed; // the earlier scene is closed before the next is made
    } cases[] = {
        {"the earlier scene stays open", false, false},
        {"the earlier scene is closed", false, true},
        {"the earlier scene was loaded from a file", true, true},
    };
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path().empty()) << "no scratch folder";
    for (const auto& how : cases) {
        SCOPED_TRACE(how.how);
        // Each case starts as a session whose scenes are all closed.
        while (!host->scenes().empty())
            ASSERT_EQ(host->closeScene(*host->scenes().back()), ZT_OK);
        scene = host->newScene();
        loaded(sample("bricks.pvxar"));
        CZtUser_Item shownLast = loaded(sample("bricks.pvxar"));
        const std::string shownIdentity = shownLast.GetIdentity();
        if (how.fromFile) {
            std::string reason;
            const std::string path = scratch.file("earlier.zsc");
            ASSERT_TRUE(zolt::SceneFile::save(*scene, path, reason)) << reason;
            ASSERT_EQ(host->closeScene(*scene), ZT_OK);
            scene = zolt::SceneFile::load(*host, path, reason);
            ASSERT_TRUE(scene) << reason;
            host->evaluator().settle();
        } else {
            form(shownLast);
        }
        if (how.closed) {
            ASSERT_EQ(host->closeScene(*scene), ZT_OK);
        }

        scene = host->newScene();
        CZtUser_Item original = loaded(sample("bricks.pvxar"));
        ASSERT_EQ(run("parvex.activate " + original.GetIdentity() + " basecolor"), ZT_OK);
        CZtUser_Item copy = duplicate(original);
        ASSERT_EQ(copy.GetIdentity(), shownIdentity) << "the copy should take the identity shown last";
        form(copy);
        EXPECT_EQ(number(copy, "output_basecolor"), 1.0);
        EXPECT_NE(clipOf(copy, "basecolor"), clipOf(original, "basecolor"));
    }
}

TEST_F(SceneListenerTest, DuplicateOfAnItemOnAnotherGraphShowsThatGraph)
{
    CZtUser_Item original = loaded(sample("showcase.pvxar"));
    ASSERT_EQ(run("parvex.selectgraph " + original.GetIdentity() + " 1"), ZT_OK);
    set(original, "direction", 0.5);
    CZtUser_Item copy = duplicate(original);
    EXPECT_EQ(copy.Name(), "Signals" + copy.GetIdentity().substr(copy.GetIdentity().size() - 3));
    EXPECT_EQ(queryValues("parvex.selectgraph " + copy.GetIdentity() + " ?"), Strings{"1"});
    EXPECT_DOUBLE_EQ(number(copy, "direction"), 0.5);
    EXPECT_EQ(queryValues("parvex.selectgraph " + original.GetIdentity() + " ?"), Strings{"1"});
}

TEST_F(SceneListenerTest, DeletedMaterialItemLeavesTheRegistry)
{
    CZtUser_Item item = loaded(sample("bricks.pvxar"));
    const std::string key = text(item, "pvxName");
    EXPECT_GT(formLinesFor(key), 2u);
    ASSERT_EQ(item.Delete(), ZT_OK);
    EXPECT_EQ(formLinesFor(key), 2u);
}

TEST_F(SceneListenerTest, ChannelNotificationsInvalidateTheModifierOnlyWhenTheyCount)
{
    CZtUser_Item material = loaded(sample("bricks.pvxar"));
    CZtUser_Item other = make("advancedMaterial");
    scene->takeInvalidatedModifiers();
    auto invalidated = [&] { return scene->takeInvalidatedModifiers().count("ParvexItemModifier") == 1; };
    auto write = [&](const CZtUser_Item& item, const char* channel, const char* action) {
        CZtUser_ChannelWrite writer;
        ASSERT_TRUE(writer.set(scene.get(), action, 0.0));
        ASSERT_EQ(writer.Double(item, static_cast<unsigned>(item.ChannelIndex(channel)), 0.5), ZT_OK) << channel;
    };

    write(material, "roughness", "edit");
    EXPECT_TRUE(invalidated());
    write(other, "reflSpec", "edit");
    EXPECT_FALSE(invalidated());
    write(other, "reflSpec", "scene");
    EXPECT_TRUE(invalidated());
    // Handled one after another: the re-entry guard is down again after each.
    write(material, "roughness", "setup");
    EXPECT_TRUE(invalidated());

    // Without a "cinema" element selected nothing is invalidated.
    CZtUser_SelectionService selection;
    selection.Clear(selection.LookupType("cinema"));
    write(material, "roughness", "edit");
    write(other, "reflSpec", "scene");
    EXPECT_FALSE(invalidated());
}

TEST_F(SceneListenerTest, SwitchingAutomaticExportOnExportsTheActiveOutputs)
{
    CZtUser_Item material = loaded(sample("bricks.pvxar"));
    ASSERT_EQ(run("parvex.activate " + material.GetIdentity() + " roughness"), ZT_OK);
    const std::string path = text(clipOf(material, "roughness"), "Autoexport.Path");
    ASSERT_FALSE(path.empty());
    std::remove(path.c_str());
    auto exported = [&] { return std::ifstream(path).good(); };

    // Another channel of the item only invalidates the modifier.
    set(material, "roughness", 0.25);
    EXPECT_FALSE(exported());
    set(material, "Autoexport.Enabled", 1);
    EXPECT_TRUE(exported()) << path;
    std::remove(path.c_str());
}
