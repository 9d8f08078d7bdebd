// A still passed straight through the showcase's "stencil" output (an sRGB clip) gives
// back its own values in all three places the host gets them: the image the host reads
// from the output's clip, the automatic export's temporary Targa file and the bake. The
// still is made linear on the way into the engine and the output encoded on the way out.

#include <array>
#include <cmath>
#include <filesystem>

#include <stdlib.h>

#include "../ScratchFolder.h"
#include "OutputsFixture.h"
#include "TargaFile.h"
#include "zolt/core/StillImageFilter.h"

namespace {

namespace fs = std::filesystem;

using Pixel = std::array<int, 4>;

// The still: 8 x 2 pixels, each drawn over 16 x 64 pixels of the 128 x 128 output.
constexpr unsigned kStillWidth = 8, kStillHeight = 2;
// Grey levels across the first row, colours with their alpha across the second.
const Pixel kStill[kStillHeight][kStillWidth] = {
    {{0, 0, 0, 255}, {1, 1, 1, 255}, {64, 64, 64, 255}, {128, 128, 128, 255}, {254, 254, 254, 255},
        {255, 255, 255, 255}, {128, 128, 128, 255}, {64, 64, 64, 255}},
    {{255, 128, 0, 200}, {1, 254, 64, 0}, {128, 0, 255, 77}, {64, 255, 1, 128}, {254, 1, 128, 255},
        {0, 64, 254, 1}, {255, 255, 0, 254}, {128, 64, 1, 64}},
};

// An 8-bit linear value as an sRGB clip shows it.
int encoded(int linear)
{
    const double v = linear / 255.0;
    return static_cast<int>(std::lround((v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055) * 255));
}

class StillPassThroughTest : public OutputsFixture {
protected:
    void SetUp() override
    {
        OutputsFixture::SetUp();
        ASSERT_FALSE(folder.empty()) << "no scratch folder";
    }

    // A still clip of kStill in a pixel type (4 RGBA8, 3 RGB8, 12 RGBA float) and colour
    // space (nullptr: none set).
    CZtUser_Item makeStill(int pixelType, const char* space)
    {
        CZtUser_Image image;
        EXPECT_EQ(CZtUser_ImageService().New(image, kStillWidth, kStillHeight, pixelType, 0), ZT_OK);
        CZtUser_ImageWrite pen(image);
        for (unsigned y = 0; y < kStillHeight; ++y)
            for (unsigned x = 0; x < kStillWidth; ++x) {
                const Pixel& p = kStill[y][x];
                const unsigned char bytes[4] = {static_cast<unsigned char>(p[0]), static_cast<unsigned char>(p[1]),
                    static_cast<unsigned char>(p[2]), static_cast<unsigned char>(p[3])};
                const float floats[4] = {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
                EXPECT_EQ(pixelType == 12 ? pen.SetPixel(x, y, 12, floats) : pen.SetPixel(x, y, pixelType, bytes), ZT_OK);
            }
        CZtUser_Item clip = make("videoStill");
        auto still = zolt::makeRef<zolt::StillImageFilter>(zolt::Ref<IZtImage>(image.raw()));
        write(clip, "imageStack", zolt::Value::object(still));
        if (space)
            write(clip, "colorspace", zolt::Value::string(space));
        return clip;
    }

    // Evaluates the material item as an edit does, twice: a newly chosen clip is taken on
    // the second application of the input.
    void evaluate()
    {
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(CZtUser_Scene(scene.get()).EvalModInvalidate("ParvexItemModifier"), ZT_OK);
            host->evaluator().settle();
        }
    }

    // The only file of the bake folder.
    fs::path baked()
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder))
            found.push_back(entry.path());
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? fs::path() : found.front();
    }

    ScratchFolder scratch;
    const fs::path folder = scratch.path();
};

} // namespace

TEST_F(StillPassThroughTest, TheOutputGivesBackTheStillsOwnValues)
{
    const struct {
        const char* name;
        int pixelType;
        const char* space;
        bool linear;  // the still holds linear values: the sRGB output shows them encoded
        bool noAlpha; // the still has no alpha: the output's is opaque
    } cases[] = {
        {"RGBA8, sRGB", 4, "vusk-default:sRGB", false, false},
        {"RGBA8, no colour space", 4, nullptr, false, false},
        {"RGB8, sRGB", 3, "vusk-default:sRGB", false, true},
        {"RGBA float, sRGB", 12, "vusk-default:sRGB", false, false},
        {"RGBA8, linear", 4, "vusk-default:linear", true, false},
    };
    CZtUser_Item material = loaded(sample("showcase.pvxar"));
    const std::string id = material.GetIdentity();
    ASSERT_EQ(run("parvex.activate " + id + " stencil"), ZT_OK);
    CZtUser_Item output = clipOf(material, "stencil");
    ASSERT_TRUE(output.test());
    ASSERT_EQ(text(output, "colorspace"), "vusk-default:sRGB");
    const std::string exported = text(output, "Autoexport.Path");
    ASSERT_FALSE(exported.empty());
    write(material, "Autoexport.Enabled", zolt::Value::integer(1));

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CZtUser_Item still = makeStill(c.pixelType, c.space);
        ASSERT_EQ(run("parvex.clipselect " + id + " stencil " + still.GetIdentity()), ZT_OK);
        evaluate();
        host->dialogs().queueAnswer(zolt::DialogAnswer::folder(folder.string()));
        ASSERT_EQ(run("parvex.bake " + id), ZT_OK);

        CZtUser_Image image = imageOf(output);
        ASSERT_EQ(image.Width(), 128u);
        ASSERT_EQ(image.Height(), 128u);
        const struct {
            const char* where;
            std::vector<std::uint8_t> pixels;
        } places[] = {
            {"the host's image", pixels(image)},
            {"the automatic export", readTarga(exported)},
            {"the bake", readTarga(baked())},
        };
        for (const auto& place : places) {
            SCOPED_TRACE(place.where);
            ASSERT_EQ(place.pixels.size(), 128u * 128u * 4u);
            for (unsigned y = 0; y < kStillHeight; ++y)
                for (unsigned x = 0; x < kStillWidth; ++x) {
                    const std::uint8_t* got = &place.pixels[((64 * y + 32) * 128 + 16 * x + 8) * 4];
                    for (int k = 0; k < 4; ++k) {
                        int want = kStill[y][x][k];
                        if (k == 3 && c.noAlpha)
                            want = 255;
                        else if (k < 3 && c.linear)
                            want = encoded(want);
                        EXPECT_NEAR(got[k], want, 1) << "still pixel " << x << "," << y << " channel " << k;
                    }
                }
        }
    }
}
