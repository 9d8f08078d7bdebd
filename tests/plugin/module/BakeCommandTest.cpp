// "parvex.bake" of a loaded material: one Targa file per active output, whose pixels are
// the clip's image as it is (an sRGB clip's image is already encoded, a linear clip's
// holds linear values); normal maps with green up in format 0 and down in format 1 (top-left
// origin); names from hostile archives and items stay inside the folder; an unwritable
// folder is reported with message 1009, naming the file and the reason; a folder with a
// zero byte is refused.

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include <stdlib.h>

#include "../ScratchFolder.h"
#include "OutputsFixture.h"
#include "TargaFile.h"

namespace {

namespace fs = std::filesystem;
using zolt::DialogAnswer;

class BakeCommandTest : public OutputsFixture {
protected:
    void SetUp() override
    {
        OutputsFixture::SetUp();
        ASSERT_FALSE(folder.empty()) << "no scratch folder";
    }

    ZtResult bake(const CZtUser_Item& material, const fs::path& into)
    {
        host->dialogs().queueAnswer(DialogAnswer::folder(into.string()));
        return run("parvex.bake " + material.GetIdentity());
    }

    std::set<std::string> files()
    {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            names.insert(fs::relative(entry.path(), folder).string());
        return names;
    }

    // An 8-bit linear value as the host's sRGB mapping and the saver's rounding give it.
    static int srgb8(int linear)
    {
        CZtLoc_ColorMapping mapping;
        EXPECT_EQ(CZtLoc_ColorMappingService().MakeColorMapping("vusk-default:sRGB", 0, mapping), ZT_OK);
        float pixel[4] = {linear / 255.0f, 0, 0, 1};
        EXPECT_EQ(mapping.FromLinearFast(pixel, 1), ZT_OK);
        return static_cast<int>(std::floor(std::min(std::max(pixel[0], 0.0f), 1.0f) * 255.0f + 0.5f));
    }

    ScratchFolder scratch;
    const fs::path folder = scratch.path();
};

} // namespace

TEST_F(BakeCommandTest, OneFilePerActiveOutputWithTheClipPixelsInTheClipsColourSpace)
{
    CZtUser_Item material = loaded(sample("bricks.pvxar"));
    const std::vector<std::string> outputs{"basecolor", "normal", "roughness", "height", "metallic"};
    for (const std::string& id : outputs)
        ASSERT_EQ(run("parvex.activate " + material.GetIdentity() + " " + id), ZT_OK);
    // Switched off: no clip, no file.
    ASSERT_EQ(run("parvex.activate " + material.GetIdentity() + " metallic"), ZT_OK);

    ASSERT_EQ(bake(material, folder), ZT_OK);
    EXPECT_EQ(host->dialogs().shown().back().title, "Parvex Bake To Disk");
    EXPECT_EQ(files(), (std::set<std::string>{"Bricks_basecolor.tga", "Bricks_normal.tga", "Bricks_roughness.tga",
                           "Bricks_height.tga"}));
    for (const std::string id : {"basecolor", "normal", "roughness", "height"}) {
        SCOPED_TRACE(id);
        CZtUser_Image image = imageOf(clipOf(material, id));
        ASSERT_TRUE(image.test());
        std::vector<std::uint8_t> baked = readTarga((folder / ("Bricks_" + std::string(id) + ".tga")).string());
        EXPECT_EQ(baked.size(), static_cast<size_t>(image.Width()) * image.Height() * 4);
        const bool srgb = id == "basecolor";
        EXPECT_EQ(text(clipOf(material, id), "colorspace"), srgb ? "vusk-default:sRGB" : "vusk-default:linear");
        EXPECT_TRUE(baked == pixels(image));
    }
    // The images are in their clip's colour space: on a brick's face the base colour is the
    // default brick colour (0.55, 0.22, 0.15), 8-bit (140, 56, 38) in linear values, encoded;
    // the normal is flat, in linear values.
    const std::vector<std::uint8_t> base = pixels(imageOf(clipOf(material, "basecolor")));
    const std::vector<std::uint8_t> normal = pixels(imageOf(clipOf(material, "normal")));
    const size_t face = (16 * 256 + 16) * 4;
    EXPECT_EQ(std::vector<int>(base.begin() + face, base.begin() + face + 4),
        (std::vector<int>{srgb8(140), srgb8(56), srgb8(38), 255}));
    EXPECT_EQ(std::vector<int>(normal.begin() + face, normal.begin() + face + 4),
        (std::vector<int>{128, 128, 255, 255}));
}

// In the baked Targa (top-left origin, rows top first) of the sample's 256 x 256 normal map,
// rows of bricks are 32 pixels high with the mortar in their first two rows. A brick's
// lower edge (row 31) turns to the bottom of the picture and its upper edge (row 34, below
// the mortar of rows 32 and 33) to the top: format 0 has green up, format 1 green down.
// Red stays flat away from the vertical joints (column 16).
TEST_F(BakeCommandTest, NormalMapsHaveGreenUpInFormat0AndDownInFormat1)
{
    const struct {
        int format;
        unsigned row;
        int greenSign;
    } cases[] = {
        {0, 31, -1}, {0, 34, +1}, {1, 31, +1}, {1, 34, -1},
    };
    CZtUser_Item material = loaded(sample("bricks.pvxar"));
    ASSERT_EQ(run("parvex.activate " + material.GetIdentity() + " normal"), ZT_OK);
    for (int format : {0, 1}) {
        write(material, "normalformat", zolt::Value::integer(format));
        ASSERT_EQ(CZtUser_Scene(scene.get()).EvalModInvalidate("ParvexItemModifier"), ZT_OK);
        host->evaluator().settle();
        ASSERT_EQ(bake(material, folder), ZT_OK);
        const std::vector<std::uint8_t> baked = readTarga((folder / "Bricks_normal.tga").string());
        ASSERT_EQ(baked.size(), 256u * 256u * 4u);
        for (const auto& c : cases) {
            if (c.format != format)
                continue;
            const std::uint8_t* pixel = &baked[(c.row * 256 + 16) * 4];
            SCOPED_TRACE("format " + std::to_string(format) + ", row " + std::to_string(c.row) + ": " +
                std::to_string(pixel[0]) + "," + std::to_string(pixel[1]) + "," + std::to_string(pixel[2]));
            EXPECT_EQ(pixel[1] > 128 ? 1 : pixel[1] < 128 ? -1 : 0, c.greenSign);
            EXPECT_EQ(pixel[0], 128);
        }
    }
}

TEST_F(BakeCommandTest, HostileNamesStayInsideTheFolder)
{
    CZtUser_Item material = loaded(fixture("hostile.pvxar"));
    for (const char* id : {"base \"color\"", "n}orm{al item:Render"})
        ASSERT_EQ(run("parvex.activate " + material.GetIdentity() + " " + zt::Quote(id)), ZT_OK);
    CZtUser_Item renamed = clipOf(material, "n}orm{al item:Render");
    ASSERT_EQ(renamed.SetName("../../escape/..\\x:y"), ZT_OK);

    ASSERT_EQ(bake(material, folder), ZT_OK);
    EXPECT_EQ(files(), (std::set<std::string>{"Evil \"Label\" {x} item.delete_next_base \"color\".tga",
                           ".._.._escape_.._xy.tga"}));
    EXPECT_FALSE(fs::exists(folder.parent_path() / "escape"));
}

TEST_F(BakeCommandTest, AnUnwritableFolderIsReportedAndCancelIsNot)
{
    CZtUser_Item material = loaded(sample("bricks.pvxar"));
    ASSERT_EQ(run("parvex.activate " + material.GetIdentity() + " basecolor"), ZT_OK);

    EXPECT_EQ(bake(material, folder / "missing" / "deeper"), ZTRC_FAILED);
    const auto& shown = host->dialogs().shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().table, "parvex.item");
    EXPECT_EQ(shown.back().id, 1009u);
    EXPECT_EQ(shown.back().code, ZTRC_FAILED);
    ASSERT_EQ(shown.back().arguments.count(1), 1u);
    EXPECT_EQ(shown.back().arguments.at(1).text(),
        (folder / "missing" / "deeper" / "Bricks_basecolor.tga").string() + ": " + std::strerror(ENOENT));
    EXPECT_TRUE(files().empty());

    // A folder where a file stands in the way.
    std::ofstream(folder / "plain").put('x');
    EXPECT_EQ(bake(material, folder / "plain"), ZTRC_FAILED);
    EXPECT_EQ(host->dialogs().shown().back().id, 1009u);

    // Cancelled, or a material without outputs: nothing written, no failure.
    const size_t before = host->dialogs().shown().size();
    host->dialogs().queueAnswer(DialogAnswer::cancel());
    EXPECT_EQ(run("parvex.bake " + material.GetIdentity()), ZT_OK);
    CZtUser_Item empty = loaded(sample("bricks.pvxar"));
    EXPECT_EQ(bake(empty, folder), ZT_OK);
    EXPECT_EQ(files(), std::set<std::string>{"plain"});
    EXPECT_EQ(host->dialogs().shown().size(), before + 2) << "two folder dialogs, no message";
}

// A chosen folder with a zero byte names no folder: the system would take the path cut
// there, so that {bakes\0x} would bake into "bakes". It is refused with the reason in the
// log, and no file is written.
TEST_F(BakeCommandTest, AFolderWithAZeroByteIsRefusedAndNothingIsWritten)
{
    using namespace std::string_literals;
    host->log().addSubsystem("vdl-pvx");
    CZtUser_Item material = loaded(sample("bricks.pvxar"));
    ASSERT_EQ(run("parvex.activate " + material.GetIdentity() + " basecolor"), ZT_OK);
    fs::create_directory(folder / "bakes");
    const size_t shownBefore = host->dialogs().shown().size();

    host->dialogs().queueAnswer(DialogAnswer::folder((folder / "bakes").string() + "\0x"s));
    EXPECT_EQ(run("parvex.bake " + material.GetIdentity()), ZTRC_INVALIDARG);
    EXPECT_EQ(files(), std::set<std::string>{"bakes"});
    EXPECT_EQ(host->dialogs().shown().size(), shownBefore + 1) << "the folder dialog, no message";
    const std::vector<zolt::LogEntry> entries = host->log().entries("vdl-pvx");
    ASSERT_FALSE(entries.empty());
    ASSERT_FALSE(entries.back().subEntries.empty());
    EXPECT_EQ(entries.back().subEntries.front().text,
        "cannot bake into " + (folder / "bakes").string() + "\\0x: the path holds a zero byte");
}
