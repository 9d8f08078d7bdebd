// What outputs compute: texture formats and sizes, and pixels for given input values.
#include "EngineHarness.h"
#include "pvx/format/Assembly.h"
#include "pvx/format/PixelFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>

using namespace pvxtest;

namespace {

// Every binary in this file is linked under this one state value, so binaries built here and by
// binaryOf stay comparable.
constexpr uint32_t kState = 0x80000001u;

// Returns the linked binary for a sample archive. The first call for a name reads the file, opens
// the archive and links its assembly under kState. Later calls for that name return the same
// vector, so each sample is linked once per test process.
const std::vector<uint8_t>& binaryOf(const std::string& sample)
{
    // Static, so it outlives each test and is shared by every test that names the same sample. It
    // is keyed by sample file name.
    static std::map<std::string, std::vector<uint8_t>> binaries;
    // The lookup comes first so linking, the costly step, only runs on a miss.
    auto found = binaries.find(sample);
    if (found == binaries.end())
        found = binaries.emplace(sample, linkAll(openArchive(readFile(samplePath(sample))).assembly, {kState}).binary)
                    .first;
    // The returned reference stays valid when other samples are added later, because std::map
    // never moves existing nodes on insert.
    return found->second;
}

// One input value: integers for integer types, floats otherwise.
struct Setting
{
    // The input's uid as stored in the archive. apply turns it into a handle index with
    // inputIndex.
    uint32_t uid;
    // An InputType_ value. It decides whether values are sent as float bits or as integers, and
    // how many words the engine reads.
    uint32_t type;
    // At most four entries, because apply packs them into a four-word buffer.
    std::vector<float> values;
};

// Packs one Setting into four 32-bit words and pushes it to slot 0 as a single value. A failed
// push fails the test and returns from apply only.
void apply(EngineHarness& engine, const Setting& setting)
{
    // Zero-filled, so components the setting leaves out reach the engine as 0.
    uint32_t raw[4] = {};
    for (size_t i = 0; i < setting.values.size(); ++i)
    {
        // Types numbered up to InputType_Float4 are sent as raw float bit patterns. memcpy copies
        // the bits without breaking aliasing rules. Every other type is truncated to a signed
        // integer, so 1234.0f becomes the word 1234 and -1.0f becomes 0xFFFFFFFF.
        if (setting.type <= InputType_Float4)
            std::memcpy(&raw[i], &setting.values[i], 4);
        else
            raw[i] = uint32_t(int32_t(setting.values[i]));
    }
    // The push returns 0 on success. The last argument is the value count of 1.
    ASSERT_EQ(parvexHandlePushSetInput(engine.handle, 0, engine.inputIndex(setting.uid), setting.type, raw, 1), 0u);
}

} // namespace

// The size input holds two exponents, and each side of the texture is 2 raised to its exponent
// after clamping to 0..12. For example, (-7, 20) clamps to (0, 12) and gives 1 x 4096, and (13,
// -1) gives 4096 x 1.
TEST(EngineOutputs, TexturesHaveTheOutputFormatAndTwoToTheOutputSizeExponents)
{
    struct Case
    {
        const char* sample;
        uint32_t output;
        // Uid of the Integer2 input that carries the exponent pair for this sample.
        uint32_t sizeInput;
        int32_t exponentX, exponentY;
        uint8_t format;
        uint16_t width, height;
    };
    // Rows for the same output with opposite out-of-range exponents check both clamp ends on both
    // axes.
    const Case cases[] = {
        {"bricks.pvxar", 1001, 10, 8, 8, ParvexPixelFormat_RGBA8, 256, 256},
        {"bricks.pvxar", 1002, 10, 5, 6, ParvexPixelFormat_RGB8, 32, 64},
        {"bricks.pvxar", 1003, 10, 0, 0, ParvexPixelFormat_L8, 1, 1},
        {"bricks.pvxar", 1004, 10, 2, 3, ParvexPixelFormat_L16, 4, 8},
        {"bricks.pvxar", 1005, 10, -7, 20, ParvexPixelFormat_L8, 1, 4096},   // exponents clamp to 0..12
        {"bricks.pvxar", 1005, 10, 13, -1, ParvexPixelFormat_L8, 4096, 1},
        {"showcase.pvxar", 2001, 100, 3, 2, ParvexPixelFormat_RGBA16, 8, 4},
        {"showcase.pvxar", 2002, 100, 4, 4, ParvexPixelFormat_L16, 16, 16},
        {"showcase.pvxar", 3002, 200, 1, 5, ParvexPixelFormat_RGB8, 2, 32},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.output) + " " + std::to_string(c.exponentX) + "," + std::to_string(c.exponentY));
        // A fresh harness per case, so a value pushed in one case cannot reach the next. The
        // binary itself comes from the shared cache.
        EngineHarness engine(binaryOf(c.sample));
        // Exponents are pushed as integers, x first.
        engine.pushInts(engine.inputIndex(c.sizeInput), InputType_Integer2, {c.exponentX, c.exponentY});
        ParvexTexture_ texture = engine.render(engine.outputIndex(c.output));
        EXPECT_EQ(texture.format, c.format);
        EXPECT_EQ(texture.width, c.width);
        EXPECT_EQ(texture.height, c.height);
        // Rendered textures use the RGBA channel order even for formats with fewer channels, such
        // as L8 and L16.
        EXPECT_EQ(texture.channelOrder, PARVEX_CHANNEL_ORDER_RGBA);
        // A single mip level is produced, whatever the size.
        EXPECT_EQ(texture.mipmaps, 1);
        // The last pixel is inside the buffer (the address sanitizer checks the read).
        EXPECT_EQ(pixelAt(texture, c.width - 1u, c.height - 1u).size(), pvx::format::bytesPerPixel(c.format));
    }
}

TEST(EngineOutputs, ArchiveDefaultsApplyBeforeAnyPush)
{
    // This test links directly from the fixture archive rather than through binaryOf, so the
    // binary is not cached.
    LinkResult linked = linkAll(openArchive(readFile(fixturePath("minimal.pvxar"))).assembly, {kState});
    EngineHarness engine(linked.binary);
    // "$outputsize" defaults to 2,2 and the constant to mid grey.
    ParvexTexture_ texture = engine.render(engine.outputIndex(2));
    // The default exponents 2,2 give 2^2 = 4 pixels per side.
    EXPECT_EQ(texture.width, 4);
    EXPECT_EQ(texture.height, 4);
    // Pixel (3,3) is the last one of the 4 x 4 texture. Mid grey is 128 in each colour channel,
    // and alpha is full.
    EXPECT_EQ(pixelAt(texture, 3, 3), (std::vector<uint8_t>{128, 128, 128, 255}));
}

TEST(EngineOutputs, WithoutAnOutputSizeInputTexturesAre256Square)
{
    // The assembly is built in code with one output and no inputs, so no output-size input exists.
    pvx::format::Assembly assembly;
    pvx::format::AssemblyOutput output;
    output.uid = 5;
    output.format = ParvexPixelFormat_L8;
    // withDefaults fills every parameter of the checker recipe, so the pattern needs no inputs to
    // render.
    output.recipe = pvx::format::Recipe::withDefaults(pvx::format::Pattern::Checker);
    assembly.outputs.push_back(output);
    // The assembly is serialised and then linked under the same state as the samples.
    EngineHarness engine(linkAll(pvx::format::writeAssembly(assembly), {kState}).binary);
    ParvexTexture_ texture = engine.render(engine.outputIndex(5));
    // With no size input, both sides fall back to 256, which is 2^8.
    EXPECT_EQ(texture.width, 256);
    EXPECT_EQ(texture.height, 256);
    // Default checker: 8 squares per side, white first.
    EXPECT_EQ(pixelAt(texture, 0, 0), std::vector<uint8_t>{255});
    // 256 / 8 = 32 pixels per square, so x = 32 is the first column of the second square, which is
    // black. L8 gives one byte per pixel.
    EXPECT_EQ(pixelAt(texture, 32, 0), std::vector<uint8_t>{0});
}

// Each case pushes its settings to a fresh handle, renders one output and compares the bytes of a
// single pixel.
TEST(EngineOutputs, InputValuesGiveTheExpectedPixels)
{
    struct Case
    {
        const char* name;
        const char* sample;
        uint32_t output;
        // Applied in the listed order before the render.
        std::vector<Setting> settings;
        uint32_t x, y;
        // Raw bytes of the pixel in the output's own format. The length equals bytes per pixel: 1
        // for L8, 2 for L16, 3 for RGB8, and 8 for the RGBA16 noise output.
        std::vector<uint8_t> pixel;
    };
    // Where size input 10 or 200 is set, exponents {3,3} give an 8 x 8 picture and {2,2} give 4 x
    // 4, so every probed coordinate lies inside it. In the one-colour noise case the eight bytes
    // are four little-endian 16-bit channels: 1.0 becomes FF FF, 0 becomes 00 00, 0.5 becomes 00
    // 80 and 1.0 becomes FF FF. The single roughness level 0.2 gives 0.2 x 255 = 51.
    const std::vector<Case> cases = {
        {"metallic on", "bricks.pvxar", 1005, {{24, InputType_Integer, {1}}}, 0, 0, {255}},
        {"metallic off", "bricks.pvxar", 1005, {{24, InputType_Integer, {0}}}, 0, 0, {0}},
        {"brick joint",
         "bricks.pvxar",
         1001,
         {{10, InputType_Integer2, {3, 3}}, {22, InputType_Integer2, {1, 1}}, {23, InputType_Float, {0.25f}},
          {20, InputType_Float3, {1, 0, 0}}, {21, InputType_Float4, {0, 0, 1, 1}}},
         0, 0, {0, 0, 255, 255}},
        {"brick face",
         "bricks.pvxar",
         1001,
         {{10, InputType_Integer2, {3, 3}}, {22, InputType_Integer2, {1, 1}}, {23, InputType_Float, {0.25f}},
          {20, InputType_Float3, {1, 0, 0}}, {21, InputType_Float4, {0, 0, 1, 1}}},
         4, 4, {255, 0, 0, 255}},
        {"height of a joint", "bricks.pvxar", 1004,
         {{10, InputType_Integer2, {3, 3}}, {22, InputType_Integer2, {1, 1}}, {23, InputType_Float, {0.25f}}},
         0, 0, {0, 0}},
        {"height of a face", "bricks.pvxar", 1004,
         {{10, InputType_Integer2, {3, 3}}, {22, InputType_Integer2, {1, 1}}, {23, InputType_Float, {0.25f}}},
         4, 4, {255, 255}},
        {"flat normal", "bricks.pvxar", 1002, {{10, InputType_Integer2, {3, 3}}, {23, InputType_Float, {0}}},
         2, 2, {128, 128, 255}},
        {"normal at a vertical joint",
         "bricks.pvxar",
         1002,
         {{10, InputType_Integer2, {3, 3}}, {22, InputType_Integer2, {1, 1}}, {23, InputType_Float, {0.25f}},
          {27, InputType_Float, {0.1f}}},
         2, 4, {80, 128, 246}},
        {"normal at a brick's upper edge (turned to the top), OpenGL",
         "bricks.pvxar",
         1002,
         {{10, InputType_Integer2, {3, 3}}, {22, InputType_Integer2, {1, 1}}, {23, InputType_Float, {0.25f}},
          {27, InputType_Float, {0.1f}}, {9, InputType_Integer, {0}}},
         4, 2, {128, 175, 246}},
        {"normal at a brick's upper edge (turned to the top), DirectX",
         "bricks.pvxar",
         1002,
         {{10, InputType_Integer2, {3, 3}}, {22, InputType_Integer2, {1, 1}}, {23, InputType_Float, {0.25f}},
          {27, InputType_Float, {0.1f}}, {9, InputType_Integer, {1}}},
         4, 2, {128, 80, 246}},
        {"roughness noise between equal levels", "bricks.pvxar", 1003,
         {{25, InputType_Float, {0.2f}}, {11, InputType_Integer, {1234}}}, 5, 9, {51}},
        {"checker first square", "showcase.pvxar", 3002,
         {{200, InputType_Integer2, {2, 2}}, {204, InputType_Integer2, {2, 2}}}, 0, 0, {0, 0, 0}},
        {"checker second square", "showcase.pvxar", 3002,
         {{200, InputType_Integer2, {2, 2}}, {204, InputType_Integer2, {2, 2}}}, 2, 0, {255, 255, 255}},
        {"checker diagonal square", "showcase.pvxar", 3002,
         {{200, InputType_Integer2, {2, 2}}, {204, InputType_Integer2, {2, 2}}}, 2, 2, {0, 0, 0}},
        {"ramp shifted by time", "showcase.pvxar", 3001,
         {{200, InputType_Integer2, {2, 2}}, {90, InputType_Float, {0.25f}}}, 0, 0, {96, 96, 96, 255}},
        {"ramp wraps", "showcase.pvxar", 3001,
         {{200, InputType_Integer2, {2, 2}}, {90, InputType_Float, {0.25f}}}, 3, 0, {32, 32, 32, 255}},
        {"ramp turned a quarter", "showcase.pvxar", 3001,
         {{200, InputType_Integer2, {2, 2}}, {201, InputType_Float, {0.25f}}}, 3, 0, {32, 32, 32, 255}},
        {"mask of white levels", "showcase.pvxar", 2002,
         {{107, InputType_Integer3, {255, 255, 255}}, {108, InputType_Integer4, {255, 255, 255, 255}}}, 7, 3,
         {255, 255}},
        {"mask of black levels", "showcase.pvxar", 2002,
         {{107, InputType_Integer3, {0, 0, 0}}, {108, InputType_Integer4, {0, 0, 0, 0}}}, 7, 3, {0, 0}},
        {"noise of one colour", "showcase.pvxar", 2001,
         {{102, InputType_Float4, {1, 0, 0.5f, 1}}, {103, InputType_Float3, {1, 0, 0.5f}}, {104, InputType_Float2, {0.3f, 0.7f}}},
         1, 1, {255, 255, 0, 0, 0, 128, 255, 255}},
        {"stencil without an image", "showcase.pvxar", 2003, {{100, InputType_Integer2, {1, 1}}}, 1, 1,
         {128, 128, 128, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from the archive defaults, so any input a case does not set keeps its
        // default value.
        EngineHarness engine(binaryOf(c.sample));
        for (const Setting& setting : c.settings)
            apply(engine, setting);
        ParvexTexture_ texture = engine.render(engine.outputIndex(c.output));
        // Compared as whole vectors, so a wrong pixel size also fails.
        EXPECT_EQ(pixelAt(texture, c.x, c.y), c.pixel);
    }
}

// Texture row 0 is the top of the picture. A height ramp rising toward one side turns the
// surface away from it: rising toward the bottom turns it to the top, where format 0 has green
// above one half and format 1 below; red grows toward the right in both formats.
TEST(EngineOutputs, NormalFormatsPointGreenUpOrDownAndRedRight)
{
    struct Case
    {
        const char* rising; // the side of the picture the height rises toward
        // This value is written to the height gradient's third parameter below.
        float angle;        // gradient angle in turns: 0 rises toward the right, 0.25 toward row 255
        int32_t format;
        int redSign, greenSign; // sign of (component - 128)
    };
    const Case cases[] = {
        {"top", 0.75f, 0, 0, -1},   {"top", 0.75f, 1, 0, +1},   {"bottom", 0.25f, 0, 0, +1},
        {"bottom", 0.25f, 1, 0, -1}, {"left", 0.5f, 0, +1, 0},   {"left", 0.5f, 1, +1, 0},
        {"right", 0.0f, 0, -1, 0},   {"right", 0.0f, 1, -1, 0},
    };
    // Treats values within 4 of 128 as zero, which absorbs rounding around the midpoint. For
    // example, 130 gives 0, 140 gives +1 and 120 gives -1.
    auto sign = [](int component) { return component > 132 ? 1 : component < 124 ? -1 : 0; };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("rising toward the ") + c.rising + ", format " + std::to_string(c.format));
        // A gradient recipe serves as the height source of the normal output.
        pvx::format::Recipe height = pvx::format::Recipe::withDefaults(pvx::format::Pattern::Gradient);
        height.params[2].value = {c.angle, 0, 0, 1};
        pvx::format::AssemblyOutput output;
        output.uid = 5;
        output.format = ParvexPixelFormat_RGB8;
        output.recipe = pvx::format::Recipe::withDefaults(pvx::format::Pattern::Normal);
        // A strength of 2 makes the tilt large enough to leave the dead band of sign().
        output.recipe.params[0].value = {2, 2, 2, 1}; // strength
        // The normal format, 0 or 1, is passed as a float parameter. The expected green sign flips
        // between the two formats.
        output.recipe.params[1].value = {float(c.format), 0, 0, 1};
        // The normal recipe owns its own copy of the height recipe.
        output.recipe.height = std::make_unique<pvx::format::Recipe>(height);
        pvx::format::Assembly assembly;
        // Moved into the assembly, because the output now owns the height recipe through a
        // unique_ptr.
        assembly.outputs.push_back(std::move(output));
        EngineHarness engine(linkAll(pvx::format::writeAssembly(assembly), {kState}).binary);
        ParvexTexture_ texture = engine.render(engine.outputIndex(5));
        // There is no size input, so the 256 default applies. Checking it guarantees that pixel
        // (128,128) exists before it is read.
        ASSERT_EQ(texture.height, 256);
        // The middle of the picture, away from where the ramp wraps.
        std::vector<uint8_t> pixel = pixelAt(texture, 128, 128);
        // On failure the actual byte value is printed, not only the sign.
        EXPECT_EQ(sign(pixel[0]), c.redSign) << int(pixel[0]);
        EXPECT_EQ(sign(pixel[1]), c.greenSign) << int(pixel[1]);
        // Blue stays above the midpoint in every case, whichever way the surface tilts.
        EXPECT_GT(pixel[2], 128);
    }
}

TEST(EngineOutputs, NoiseFollowsItsSeedAndIsRepeatable)
{
    // Each render uses a fresh handle on the cached binary, so the only difference between renders
    // is the seed setting.
    auto render = [](std::vector<Setting> settings) {
        EngineHarness engine(binaryOf("bricks.pvxar"));
        // Exponents {5,5} give 32 x 32, and L8 has one byte per pixel, which is the 32 * 32 bytes
        // copied below.
        engine.pushInts(engine.inputIndex(10), InputType_Integer2, {5, 5});
        for (const Setting& setting : settings)
            apply(engine, setting);
        ParvexTexture_ texture = engine.render(engine.outputIndex(1003));
        const uint8_t* pixels = static_cast<const uint8_t*>(texture.pixels);
        return std::vector<uint8_t>(pixels, pixels + 32 * 32);
    };
    // Input 11 carries the seed as an integer.
    std::vector<uint8_t> seed1 = render({{11, InputType_Integer, {1}}});
    // The same seed must give identical bytes on a new handle.
    EXPECT_EQ(render({{11, InputType_Integer, {1}}}), seed1);
    EXPECT_NE(render({{11, InputType_Integer, {2}}}), seed1);
    // The noise spans the two levels 0.2 and 0.7 (51 and 179) without leaving them.
    auto [low, high] = std::minmax_element(seed1.begin(), seed1.end());
    // 0.2 x 255 = 51 is the lower bound.
    EXPECT_GE(*low, 51);
    // 0.7 x 255 = 178.5, so 179 is the upper bound.
    EXPECT_LE(*high, 179);
    // A spread above 40 rules out a flat fill that happens to lie between the two levels.
    EXPECT_GT(*high - *low, 40);
}

TEST(EngineOutputs, NoiseOffsetsThatAreNotFiniteCountAsZero)
{
    // Renders the showcase noise output with the given offset pair, starting from a fresh handle
    // each time.
    auto render = [](float u, float v) {
        EngineHarness engine(binaryOf("showcase.pvxar"));
        // Exponents {4,4} give 16 x 16. The output is RGBA16 at 8 bytes per pixel, which gives the
        // 16 * 16 * 8 bytes copied below.
        engine.pushInts(engine.inputIndex(100), InputType_Integer2, {4, 4});
        engine.pushFloats(engine.inputIndex(104), InputType_Float2, {u, v});
        ParvexTexture_ texture = engine.render(engine.outputIndex(2001));
        const uint8_t* pixels = static_cast<const uint8_t*>(texture.pixels);
        return std::vector<uint8_t>(pixels, pixels + 16 * 16 * 8);
    };
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<uint8_t> unshifted = render(0.0f, 0.0f);
    // A fractional shift must change the picture, or the checks below would pass trivially.
    EXPECT_NE(render(0.5f, 0.25f), unshifted);
    // 2 and -3 shift by whole periods, so the picture comes back unchanged.
    EXPECT_EQ(render(2.0f, -3.0f), unshifted); // whole units wrap
    // Infinite and NaN offsets must behave exactly like a zero offset.
    EXPECT_EQ(render(inf, -inf), unshifted);
    EXPECT_EQ(render(nan, nan), unshifted);
}

TEST(EngineOutputs, StringInputsSteerTheMaskThroughTheirText)
{
    // UTF-32 text is passed through c_str, so it reaches the engine with a terminating zero.
    auto render = [](const std::u32string& text) {
        EngineHarness engine(binaryOf("showcase.pvxar"));
        engine.pushInts(engine.inputIndex(100), InputType_Integer2, {4, 4});
        // The string is pushed by pointer as a single value. The return code is not checked.
        parvexHandlePushSetInput(engine.handle, 0, engine.inputIndex(109), InputType_String, text.c_str(), 1);
        ParvexTexture_ texture = engine.render(engine.outputIndex(2002));
        const uint8_t* pixels = static_cast<const uint8_t*>(texture.pixels);
        // 16 x 16 pixels of L16 at 2 bytes each.
        return std::vector<uint8_t>(pixels, pixels + 16 * 16 * 2);
    };
    // The same text must steer the mask the same way on two separate handles.
    EXPECT_EQ(render(U"Parvex"), render(U"Parvex"));
    EXPECT_NE(render(U"Parvex"), render(U"Zolt"));
}

TEST(EngineOutputs, ImageInputsPassThroughInTheirChannelOrderAndFormat)
{
    struct Case
    {
        const char* name;
        // Two pixels in the case's format: a first pixel and the pixel that is checked.
        std::vector<uint8_t> pixels; // 2 x 1
        uint8_t format;
        uint8_t channelOrder;
        // Expected output pixel (1,0). The output is always compared as four bytes.
        std::vector<uint8_t> second; // output pixel (1, 0), RGBA8
    };
    // BGRA input bytes 10,20,30,40 mean B=10, G=20, R=30, which come out as 30,20,10,40. The L16
    // bytes FF 80 read little-endian as 0x80FF, about 0.504, which gives 128. Formats without
    // alpha come out with alpha 255. An unknown format value gives the same mid grey as the
    // stencil with no image.
    const Case cases[] = {
        {"rgba8", {1, 2, 3, 4, 10, 20, 30, 40}, ParvexPixelFormat_RGBA8, PARVEX_CHANNEL_ORDER_RGBA, {10, 20, 30, 40}},
        {"bgra8", {1, 2, 3, 4, 10, 20, 30, 40}, ParvexPixelFormat_RGBA8, PARVEX_CHANNEL_ORDER_BGRA, {30, 20, 10, 40}},
        {"rgb8", {1, 2, 3, 10, 20, 30}, ParvexPixelFormat_RGB8, PARVEX_CHANNEL_ORDER_RGBA, {10, 20, 30, 255}},
        {"l8", {7, 77}, ParvexPixelFormat_L8, PARVEX_CHANNEL_ORDER_RGBA, {77, 77, 77, 255}},
        {"l16", {0, 0, 0xFF, 0x80}, ParvexPixelFormat_L16, PARVEX_CHANNEL_ORDER_RGBA, {128, 128, 128, 255}},
        {"rgba16", {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0x80, 0xFF, 0xFF}, ParvexPixelFormat_RGBA16,
         PARVEX_CHANNEL_ORDER_RGBA, {255, 0, 128, 255}},
        {"unsupported format", {1, 2, 3, 4, 10, 20, 30, 40}, 64, PARVEX_CHANNEL_ORDER_RGBA, {128, 128, 128, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EngineHarness engine(binaryOf("showcase.pvxar"));
        // A local copy, because the texture record holds a mutable pointer to the pixel buffer.
        std::vector<uint8_t> pixels = c.pixels;
        ParvexTextureInput_ image{};
        image.texture = {pixels.data(), 2, 1, c.format, c.channelOrder, 1, 0};
        image.level0Width = 2;
        image.level0Height = 1;
        image.pixelFormat = c.format;
        parvexHandlePushSetInput(engine.handle, 0, engine.inputIndex(110), InputType_Image, &image, 1);
        // Exponents {1,0} make the output 2 x 1, the same size as the image, so pixel (1,0)
        // corresponds to the second input pixel.
        engine.pushInts(engine.inputIndex(100), InputType_Integer2, {1, 0});
        ParvexTexture_ texture = engine.render(engine.outputIndex(2003));
        EXPECT_EQ(pixelAt(texture, 1, 0), c.second);
    }
}

TEST(EngineOutputs, TheBytesDoNotDependOnHowManyCoresComputeThem)
{
    struct Case
    {
        const char* sample;
        uint32_t output;
        uint32_t sizeInput;
        int32_t exponentX, exponentY;
    };
    // The sizes reach exponent 12 on one axis, so large pictures are checked as well.
    const Case cases[] = {
        {"bricks.pvxar", 1001, 10, 9, 7},   {"bricks.pvxar", 1002, 10, 9, 7}, {"bricks.pvxar", 1003, 10, 3, 12},
        {"bricks.pvxar", 1004, 10, 12, 0},  {"showcase.pvxar", 2001, 100, 8, 8}, {"showcase.pvxar", 2003, 100, 9, 8},
        {"showcase.pvxar", 3001, 200, 8, 9},
    };
    // A 3 x 2 RGBA8 image. Each byte is i * 41 truncated to 8 bits, so neighbouring bytes differ;
    // for example, i = 7 gives 287, which is stored as 31.
    uint8_t imagePixels[3 * 2 * 4];
    for (size_t i = 0; i < sizeof imagePixels; ++i)
        imagePixels[i] = uint8_t(i * 41);
    ParvexTextureInput_ image{};
    image.texture = {imagePixels, 3, 2, ParvexPixelFormat_RGBA8, PARVEX_CHANNEL_ORDER_RGBA, 1, 0};

    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.output) + " " + std::to_string(c.exponentX) + "," + std::to_string(c.exponentY));
        EngineHarness engine(binaryOf(c.sample));
        engine.pushInts(engine.inputIndex(c.sizeInput), InputType_Integer2, {c.exponentX, c.exponentY});
        // Only output 2003 reads the image input, so only that case pushes it.
        if (c.output == 2003)
            parvexHandlePushSetInput(engine.handle, 0, engine.inputIndex(110), InputType_Image, &image, 1);
        std::vector<uint8_t> oneCore;
        // One core comes first, so oneCore is filled before any other core count is compared with
        // it.
        for (uint32_t cores : {1u, 2u, 3u, 7u, 32u})
        {
            ParvexHardResources_ resources{};
            for (uint32_t i = 0; i < 32; ++i)
                resources.coreExcluded[i] = i < cores ? 0 : 1;
            // The budget and its maximum get the same value, so only the core count varies between
            // runs.
            resources.memoryBudget = resources.memoryBudgetMax = 0x20004000ull;
            parvexHandleSwitchHard(engine.handle, PARVEX_SWITCH_HARD_APPLY, &resources, nullptr, 0);
            ParvexTexture_ texture = engine.render(engine.outputIndex(c.output));
            const uint8_t* pixels = static_cast<const uint8_t*>(texture.pixels);
            // The whole buffer is width x height x bytes per pixel. For example, 512 x 128 RGBA8
            // is 262144 bytes.
            std::vector<uint8_t> bytes(pixels, pixels + size_t(texture.width) * texture.height *
                                                            pvx::format::bytesPerPixel(texture.format));
            if (cores == 1)
                oneCore = bytes;
            else
                EXPECT_TRUE(bytes == oneCore) << cores << " cores";
        }
    }
}
