// "parvex.bake" of a loaded material: one Targa file per active output, whose pixels are
// the clip's image, after the host's sRGB mapping for sRGB clips and as they are for
// linear ones; names from hostile archives and items stay inside the folder; an
// unwritable folder is reported with message 1009, naming the file and the reason.

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include <stdlib.h>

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
        std::string pattern = (fs::temp_directory_path() / "bake-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }

    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        OutputsFixture::TearDown();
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

    // The clip's image as the bake should write it: each RGB value mapped from linear
    // to sRGB by the host's mapping, then quantised as the saver does.
    static std::vector<std::uint8_t> expectedSRGB(const CZtUser_Image& image)
    {
        CZtLoc_ColorMapping mapping;
        EXPECT_EQ(CZtLoc_ColorMappingService().MakeColorMapping("vusk-default:sRGB", 0, mapping), ZT_OK);
        std::vector<std::uint8_t> out;
        std::vector<float> line(static_cast<size_t>(image.Width()) * 4);
        for (unsigned y = 0; y < image.Height(); ++y) {
            EXPECT_EQ(image.GetLine(y, 12, line.data()), ZT_OK);
            EXPECT_EQ(mapping.FromLinearFast(line.data(), image.Width()), ZT_OK);
            for (float v : line)
                out.push_back(static_cast<std::uint8_t>(std::floor(std::min(std::max(v, 0.0f), 1.0f) * 255.0f + 0.5f)));
        }
        return out;
    }

    static std::vector<std::uint8_t> readTarga(const std::string& path)
    {
        std::vector<std::uint8_t> out;
        auto file = zolt::host::TargaFile::Load(path);
        EXPECT_TRUE(file) << path;
        if (!file)
            return out;
        out.resize(static_cast<size_t>(file->Width()) * file->Height() * 4);
        for (unsigned y = 0; y < file->Height(); ++y)
            file->GetLine(y, zolt::host::PixelType::RGBA8, &out[static_cast<size_t>(y) * file->Width() * 4]);
        return out;
    }

    fs::path folder;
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
        EXPECT_TRUE(baked == (srgb ? expectedSRGB(image) : pixels(image)));
        if (id == "basecolor" || id == "normal") {
            EXPECT_FALSE(baked == (srgb ? pixels(image) : expectedSRGB(image))) << "the two bakes differ";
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
