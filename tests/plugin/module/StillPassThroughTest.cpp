// A still passed straight through image outputs gives back its own values in all three
// places the host gets them: the image the host reads from the output's clip, the
// automatic export's temporary Targa file and the bake. The still is read in its clip's
// colour space (unset: sRGB) and made linear on the way into the engine; each output is
// written in its clip's colour space, 8-bit outputs of sRGB clips without rounding the
// linear values to 8 bits first. The test archive passes one image input through outputs
// of every 8-bit format and colour use, 16-bit colour outputs and data outputs.

#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "../ScratchFolder.h"
#include "Image.h"
#include "OutputsFixture.h"
#include "TargaFile.h"
#include "zolt/core/SceneFile.h"
#include "zolt/core/StillImageFilter.h"

namespace {

namespace fs = std::filesystem;

using Pixel = std::array<int, 4>;
using Bytes = std::vector<std::uint8_t>;

// The still, 256 x 2 pixels: every grey level across the first row, and colours with their
// alpha across the second, each over 32 columns. The 256 x 256 outputs show the first row
// in their upper half and the second in their lower half, one still column per column.
constexpr unsigned kStillWidth = 256, kStillHeight = 2, kOutputSize = 256;
const Pixel kColours[8] = {{255, 128, 0, 200}, {1, 254, 64, 0}, {128, 0, 255, 77}, {64, 255, 1, 128},
    {254, 1, 128, 255}, {0, 64, 254, 1}, {255, 255, 0, 254}, {128, 64, 1, 64}};

// The still's pixel at x, y; `inverted` turns every colour level v into 255 - v.
Pixel stillPixel(unsigned x, unsigned y, bool inverted = false)
{
    Pixel p = y == 0 ? Pixel{int(x), int(x), int(x), 255} : kColours[x / 32];
    if (inverted)
        for (int k = 0; k < 3; ++k)
            p[k] = 255 - p[k];
    return p;
}

double toLinear(double v)
{
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double toSRGB(double v)
{
    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

// An 8-bit linear value as an sRGB clip shows it, and an 8-bit sRGB value made linear.
int encoded(int linear)
{
    return static_cast<int>(std::lround(toSRGB(linear / 255.0) * 255));
}

int linearised(int value)
{
    return static_cast<int>(std::lround(toLinear(value / 255.0) * 255));
}

// How a still is made: its pixel type (4 RGBA8, 3 RGB8, 12 RGBA float) and colour space.
struct StillKind {
    const char* name;
    int pixelType;
    const char* space; // nullptr: none set
    bool linear;       // the still holds linear values
};

// An output of the test archive: its channels (4 RGBA, 3 RGB, 1 grey) and whether its clip
// starts sRGB (colour uses) or linear (data uses).
struct OutputKind {
    const char* id;
    int channels;
    bool sRGB;
};

const OutputKind kOutputs[] = {
    {"rgba_basecolor", 4, true}, {"rgba_diffuse", 4, true}, {"rgba_specular", 4, true},
    {"rgb_basecolor", 3, true}, {"rgb_diffuse", 3, true}, {"rgb_specular", 3, true},
    {"l_basecolor", 1, true}, {"l_diffuse", 1, true}, {"l_specular", 1, true},
    {"rgba16_basecolor", 4, true}, {"l16_diffuse", 1, true},
    {"l_roughness", 1, false}, {"l16_height", 1, false},
};

class StillPassThroughTest : public OutputsFixture {
protected:
    void SetUp() override
    {
        OutputsFixture::SetUp();
        ASSERT_FALSE(folder.empty()) << "no scratch folder";
        bakes = folder / "bakes";
        ASSERT_TRUE(fs::create_directory(bakes));
    }

    // The test archive loaded into a new material item with every output on and the
    // automatic export on.
    CZtUser_Item colourMaterial()
    {
        CZtUser_Item material = loaded(fixture("colours.pvxar"));
        for (const OutputKind& output : kOutputs)
            EXPECT_EQ(run("parvex.activate " + material.GetIdentity() + " " + output.id), ZT_OK) << output.id;
        EXPECT_EQ(run("parvex.activate " + material.GetIdentity() + " dark_rgba8"), ZT_OK);
        EXPECT_EQ(run("parvex.activate " + material.GetIdentity() + " dark_rgba16"), ZT_OK);
        EXPECT_EQ(run("parvex.activate " + material.GetIdentity() + " grey_rgba8"), ZT_OK);
        EXPECT_EQ(run("parvex.activate " + material.GetIdentity() + " grey_rgba16"), ZT_OK);
        write(material, "Autoexport.Enabled", zolt::Value::integer(1));
        return material;
    }

    // A still clip of the still in a pixel type and colour space (nullptr: none set).
    CZtUser_Item makeStill(int pixelType, const char* space, bool inverted = false)
    {
        CZtUser_Item clip = make("videoStill");
        write(clip, "imageStack", zolt::Value::object(stillFilter(pixelType, inverted)));
        if (space)
            write(clip, "colorspace", zolt::Value::string(space));
        return clip;
    }

    zolt::Ref<zolt::StillImageFilter> stillFilter(int pixelType, bool inverted)
    {
        CZtUser_Image image;
        EXPECT_EQ(CZtUser_ImageService().New(image, kStillWidth, kStillHeight, pixelType, 0), ZT_OK);
        CZtUser_ImageWrite pen(image);
        for (unsigned y = 0; y < kStillHeight; ++y)
            for (unsigned x = 0; x < kStillWidth; ++x) {
                const Pixel p = stillPixel(x, y, inverted);
                const unsigned char bytes[4] = {static_cast<unsigned char>(p[0]), static_cast<unsigned char>(p[1]),
                    static_cast<unsigned char>(p[2]), static_cast<unsigned char>(p[3])};
                const float floats[4] = {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
                EXPECT_EQ(pixelType == 12 ? pen.SetPixel(x, y, 12, floats) : pen.SetPixel(x, y, pixelType, bytes), ZT_OK);
            }
        return zolt::makeRef<zolt::StillImageFilter>(zolt::Ref<IZtImage>(image.raw()));
    }

    // A still clip whose image is an RGBA8 Targa file of the still, so that a scene file keeps it.
    CZtUser_Item makeStillFromFile()
    {
        auto image = zolt::host::Image::New(kStillWidth, kStillHeight, zolt::host::PixelType::RGBA8);
        for (unsigned y = 0; y < kStillHeight; ++y) {
            Bytes line;
            for (unsigned x = 0; x < kStillWidth; ++x)
                for (int value : stillPixel(x, y))
                    line.push_back(static_cast<std::uint8_t>(value));
            EXPECT_TRUE(image->SetLine(y, zolt::host::PixelType::RGBA8, line.data()));
        }
        const std::string path = (folder / "still.tga").string();
        EXPECT_TRUE(zolt::host::TargaFile::Save(*image, path));
        ZtResult rc = ZT_OK;
        std::string reason;
        auto filter = zolt::StillImageFilter::fromFile(host->aliases(), path, rc, reason);
        EXPECT_EQ(rc, ZT_OK) << reason;
        CZtUser_Item clip = make("videoStill");
        write(clip, "imageStack", zolt::Value::object(filter));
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

    // Bakes every output of the material into the bake folder.
    void bake(const CZtUser_Item& material)
    {
        host->dialogs().queueAnswer(zolt::DialogAnswer::folder(bakes.string()));
        EXPECT_EQ(run("parvex.bake " + material.GetIdentity()), ZT_OK);
    }

    // The output's pixels as RGBA bytes in the three places: the host's image, the
    // automatic export and the last bake.
    struct Place {
        const char* where;
        Bytes pixels;
    };
    std::vector<Place> places(const CZtUser_Item& material, const std::string& id)
    {
        const CZtUser_Item clip = clipOf(material, id);
        EXPECT_TRUE(clip.test()) << id;
        return {
            {"the host's image", pixels(imageOf(clip))},
            {"the automatic export", readTarga(text(clip, "Autoexport.Path"))},
            {"the bake", readTarga((bakes / ("Colours_" + id + ".tga")).string())},
        };
    }

    // Checks every still pixel in the output's three places (bake first): a still holding
    // linear values or not, seen through the output with an sRGB or a linear clip.
    void expectStill(const CZtUser_Item& material, const OutputKind& output, bool clipSRGB, bool stillLinear,
        bool stillAlpha, bool inverted = false)
    {
        SCOPED_TRACE(output.id);
        SCOPED_TRACE(clipSRGB ? "sRGB clip" : "linear clip");
        for (const Place& place : places(material, output.id)) {
            SCOPED_TRACE(place.where);
            ASSERT_EQ(place.pixels.size(), kOutputSize * kOutputSize * 4u);
            int wrong = 0;
            for (unsigned y = 0; y < kStillHeight; ++y) {
                // A grey output of the colour row mixes the channels: only the ramp is compared.
                if (output.channels == 1 && y == 1)
                    continue;
                for (unsigned x = 0; x < kStillWidth; ++x) {
                    const Pixel p = stillPixel(x, y, inverted);
                    const std::uint8_t* got = &place.pixels[((128 * y + 64) * kOutputSize + x) * 4];
                    for (int k = 0; k < 4; ++k) {
                        int want = p[k];
                        int tolerance = 0;
                        if (k == 3) {
                            want = output.channels == 4 && stillAlpha ? p[3] : 255;
                        } else if (stillLinear && clipSRGB) {
                            want = encoded(want);
                        } else if (!stillLinear && !clipSRGB) {
                            // Made linear from 16 bits: within one level of the exact value.
                            want = linearised(want);
                            tolerance = 1;
                        }
                        if (std::abs(got[k] - want) > tolerance && ++wrong <= 8)
                            ADD_FAILURE() << "still pixel " << x << "," << y << " channel " << k << ": "
                                          << int(got[k]) << " instead of " << want;
                    }
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }

    // The clip-select query's answer for the ramp input: the clip it shows, or "(none)".
    std::string chosenStill(const CZtUser_Item& material)
    {
        zolt::Ref<zt::ServerCommand> cmd = command("parvex.clipselect " + material.GetIdentity() + " ramp Clip:?");
        auto values = zolt::makeRef<zolt::ValueArray>();
        std::string answer;
        EXPECT_TRUE(cmd && ZtSucceeded(host->commandService().query(*cmd, 2, *values)) && values->count() == 1
            && values->at(0).toString(answer));
        return answer;
    }

    void setColourSpace(const CZtUser_Item& item, const char* space)
    {
        write(item, "colorspace", zolt::Value::string(space));
        host->evaluator().settle();
    }

    ScratchFolder scratch;
    const fs::path folder = scratch.path();
    fs::path bakes;
};

} // namespace

TEST_F(StillPassThroughTest, EveryOutputGivesBackTheStillsOwnValues)
{
    const StillKind kinds[] = {
        {"RGBA8, sRGB", 4, "vusk-default:sRGB", false},
        {"RGBA8, no colour space", 4, nullptr, false},
        {"RGB8, sRGB", 3, "vusk-default:sRGB", false},
        {"RGBA float, sRGB", 12, "vusk-default:sRGB", false},
        {"RGBA8, linear", 4, "vusk-default:linear", true},
    };
    CZtUser_Item material = colourMaterial();
    const std::string id = material.GetIdentity();
    for (const OutputKind& output : kOutputs)
        ASSERT_EQ(text(clipOf(material, output.id), "colorspace"),
            output.sRGB ? "vusk-default:sRGB" : "vusk-default:linear") << output.id;

    for (const StillKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        CZtUser_Item still = makeStill(kind.pixelType, kind.space);
        ASSERT_EQ(run("parvex.clipselect " + id + " ramp " + still.GetIdentity()), ZT_OK);
        evaluate();
        bake(material);
        for (const OutputKind& output : kOutputs)
            expectStill(material, output, output.sRGB, kind.linear, kind.pixelType != 3);
    }
}

TEST_F(StillPassThroughTest, DarkGradientsOfEightBitColourOutputsKeepEveryLevel)
{
    // A gradient from black to linear 0.02: rounded to 8 bits while linear it would take 6
    // levels (0 to 5), which the sRGB curve spreads to 0, 13, 22, 28, 34, 38.
    CZtUser_Item material = colourMaterial();
    evaluate();
    bake(material);
    const std::vector<Place> eight = places(material, "dark_rgba8");
    const std::vector<Place> sixteen = places(material, "dark_rgba16");
    for (std::size_t i = 0; i < eight.size(); ++i) {
        SCOPED_TRACE(eight[i].where);
        ASSERT_EQ(eight[i].pixels.size(), kOutputSize * kOutputSize * 4u);
        EXPECT_TRUE(eight[i].pixels == sixteen[i].pixels) << "the 8-bit output differs from the 16-bit one";
        std::set<int> levels;
        for (unsigned x = 0; x < kOutputSize; ++x)
            levels.insert(eight[i].pixels[(128 * kOutputSize + x) * 4]);
        EXPECT_GT(levels.size(), 30u);
    }
}

TEST_F(StillPassThroughTest, SixteenBitOutputsGiveWhatTheSameOutputGivesAtEightBits)
{
    // A grey gradient from black to white with an alpha of 0.3, computed at 8 and at 16 bits:
    // in a linear clip as in an sRGB one, the two give the same bytes everywhere they are
    // written, and the alpha is 77 (0.3 rounded to 8 bits) in both colour spaces.
    CZtUser_Item material = colourMaterial();
    for (const char* space : {"vusk-default:sRGB", "vusk-default:linear"}) {
        SCOPED_TRACE(space);
        setColourSpace(clipOf(material, "grey_rgba8"), space);
        setColourSpace(clipOf(material, "grey_rgba16"), space);
        evaluate();
        bake(material);
        const std::vector<Place> eight = places(material, "grey_rgba8");
        const std::vector<Place> sixteen = places(material, "grey_rgba16");
        for (std::size_t i = 0; i < eight.size(); ++i) {
            SCOPED_TRACE(eight[i].where);
            ASSERT_EQ(eight[i].pixels.size(), kOutputSize * kOutputSize * 4u);
            ASSERT_EQ(sixteen[i].pixels.size(), eight[i].pixels.size());
            std::size_t differing = 0, otherAlpha = 0;
            std::set<int> levels;
            for (std::size_t p = 0; p < eight[i].pixels.size(); p += 4) {
                for (std::size_t k = 0; k < 4; ++k)
                    differing += eight[i].pixels[p + k] != sixteen[i].pixels[p + k];
                otherAlpha += eight[i].pixels[p + 3] != 77;
                levels.insert(sixteen[i].pixels[p]);
            }
            EXPECT_EQ(differing, 0u) << "bytes of the 16-bit output that differ from the 8-bit one";
            EXPECT_EQ(otherAlpha, 0u) << "alphas other than 77";
            EXPECT_GT(levels.size(), 150u) << "the gradient spans the range";
        }
    }
}

TEST_F(StillPassThroughTest, ChangingAStillsColourSpaceOrImageEvaluatesWhatItFeeds)
{
    CZtUser_Item material = colourMaterial();
    CZtUser_Item still = makeStill(4, "vusk-default:sRGB");
    ASSERT_EQ(run("parvex.clipselect " + material.GetIdentity() + " ramp " + still.GetIdentity()), ZT_OK);
    evaluate();

    // Each change is followed only by the evaluation the host runs after any command.
    const struct {
        const char* change;
        const char* space; // nullptr: the image changes instead
        bool linear;
        bool inverted;
    } steps[] = {
        {"colour space set to linear", "vusk-default:linear", true, false},
        {"colour space set back to sRGB", "vusk-default:sRGB", false, false},
        {"colour space set to linear again", "vusk-default:linear", true, false},
        {"colour space unset", "", false, false},
        {"image inverted", nullptr, false, true},
        {"inverted image's colour space set to linear", "vusk-default:linear", true, true},
        {"image back", nullptr, true, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.change);
        if (step.space) {
            setColourSpace(still, step.space);
        } else {
            write(still, "imageStack", zolt::Value::object(stillFilter(4, step.inverted)));
            host->evaluator().settle();
        }
        bake(material);
        for (const OutputKind& output : kOutputs)
            expectStill(material, output, output.sRGB, step.linear, true, step.inverted);
    }
}

TEST_F(StillPassThroughTest, OutputsAreWrittenInTheirClipsColourSpaceBeforeAndAfterASceneLoad)
{
    CZtUser_Item material = colourMaterial();
    const std::string id = material.GetIdentity();
    CZtUser_Item still = makeStillFromFile();
    ASSERT_EQ(run("parvex.clipselect " + id + " ramp " + still.GetIdentity()), ZT_OK);
    evaluate();

    // Every clip turned to the other colour space, and back: colour outputs made linear
    // give the sRGB still made linear, data outputs made sRGB give it back as it is.
    const auto turnClips = [&](bool flipped) {
        for (const OutputKind& output : kOutputs)
            setColourSpace(clipOf(material, output.id),
                output.sRGB != flipped ? "vusk-default:sRGB" : "vusk-default:linear");
    };
    const auto expectClips = [&](bool flipped) {
        bake(material);
        for (const OutputKind& output : kOutputs)
            expectStill(material, output, output.sRGB != flipped, false, true);
    };
    {
        SCOPED_TRACE("before the save");
        turnClips(true);
        expectClips(true);
    }

    saveAndReload((folder / "colours.zsc").string());
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(CZtUser_Scene(scene.get()).GetItem(id, material));

    const struct {
        const char* when;
        bool turn; // the clips are turned before the check
        bool flipped;
    } steps[] = {
        {"as loaded", false, true},
        {"turned back after the load", true, false},
        {"turned again after the load", true, true},
        {"turned back once more", true, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.when);
        if (step.turn)
            turnClips(step.flipped);
        expectClips(step.flipped);
    }
}

TEST_F(StillPassThroughTest, AStillFeedsEveryMaterialThatChoseItUntilItIsDeleted)
{
    // Two outputs, one of an sRGB clip and one of a linear clip, on each material.
    const OutputKind shown[] = {{"rgba_basecolor", 4, true}, {"l_roughness", 1, false}};
    const auto material = [&] {
        CZtUser_Item made = loaded(fixture("colours.pvxar"));
        for (const OutputKind& output : shown)
            EXPECT_EQ(run("parvex.activate " + made.GetIdentity() + " " + output.id), ZT_OK) << output.id;
        write(made, "Autoexport.Enabled", zolt::Value::integer(1));
        return made;
    };
    CZtUser_Item first = material();
    CZtUser_Item second = material();
    evaluate();
    // What the outputs show without a still: the archive's fallback grey.
    std::map<std::string, Bytes> fallback;
    for (const OutputKind& output : shown)
        fallback[output.id] = pixels(imageOf(clipOf(first, output.id)));

    CZtUser_Item still = makeStillFromFile();
    const std::string stillId = still.GetIdentity();
    for (const CZtUser_Item& chooser : {first, second})
        ASSERT_EQ(run("parvex.clipselect " + chooser.GetIdentity() + " ramp " + stillId), ZT_OK);
    evaluate();

    // Every material shows the still, or (once it is deleted) the fallback, in all three
    // places, and its input answers the still, or "(none)".
    const auto expectMaterials = [&](const std::vector<CZtUser_Item>& materials, bool stillShown, bool linear) {
        for (const CZtUser_Item& each : materials) {
            SCOPED_TRACE(each.GetIdentity());
            bake(each);
            for (const OutputKind& output : shown) {
                if (stillShown) {
                    expectStill(each, output, output.sRGB, linear, true);
                    continue;
                }
                for (const Place& place : places(each, output.id))
                    EXPECT_TRUE(place.pixels == fallback[output.id]) << output.id << " in " << place.where;
            }
            const std::string answer = stillShown ? stillId : std::string("(none)");
            EXPECT_EQ(text(each, "ramp"), answer);
            EXPECT_EQ(chosenStill(each), answer);
        }
    };
    {
        SCOPED_TRACE("both chose the still");
        expectMaterials({first, second}, true, false);
    }
    {
        // Each material evaluates again on the still's change.
        SCOPED_TRACE("the still's colour space set to linear");
        setColourSpace(still, "linear");
        expectMaterials({first, second}, true, true);
    }
    {
        SCOPED_TRACE("after a save and load");
        saveAndReload((folder / "shared.zsc").string());
        ASSERT_FALSE(HasFatalFailure());
        CZtUser_Scene loadedScene(scene.get());
        ASSERT_TRUE(loadedScene.GetItem(first.GetIdentity(), first));
        ASSERT_TRUE(loadedScene.GetItem(second.GetIdentity(), second));
        ASSERT_TRUE(loadedScene.GetItem(stillId, still));
        expectMaterials({first, second}, true, true);
    }
    zolt::Ref<zolt::Item> copied = scene->duplicateItem(*first.raw());
    ASSERT_TRUE(copied);
    CZtUser_Item copy(copied.get());
    {
        SCOPED_TRACE("a copy of the first material");
        for (const OutputKind& output : shown)
            ASSERT_EQ(run("parvex.activate " + copy.GetIdentity() + " " + output.id), ZT_OK) << output.id;
        evaluate();
        expectMaterials({first, second, copy}, true, true);
    }
    {
        SCOPED_TRACE("the still deleted");
        ASSERT_EQ(still.Delete(), ZT_OK);
        host->evaluator().settle();
        expectMaterials({first, second, copy}, false, true);
    }
}
