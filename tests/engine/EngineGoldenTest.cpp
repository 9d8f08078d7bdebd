// Golden checksums of computed pixels: every output of both samples (and derived outputs with
// remapped components and levels) at two sizes, with default and with tuned input values, and
// the image pass-through in every input format. The engine's inner loops may change; the
// bytes they produce may not.
#include "EngineHarness.h"
#include "pvx/format/Assembly.h"
#include "pvx/format/PixelFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iomanip>
#include <sstream>

using namespace pvxtest;

namespace {

// One state for every push, so all outputs of a sample link under the same state.
constexpr uint32_t kState = 0x80000001u;

// 64-bit FNV-1a with its standard offset basis and prime. Every byte and its position change the
// result.
uint64_t fnv1a(const uint8_t* bytes, size_t size)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 0x100000001b3ull;
    return hash;
}

// A derived output: its base and, per component, source output uid (0: none), component, levels.
struct DerivedSpec
{
    // Uid of the output to derive from. The derived output's name keeps that uid, as in "bricks
    // 5(1002)".
    uint32_t base;
    // Pixel format of the derived output, passed as options.format.
    int32_t format;
    // Turns on both remapping and levels in the output options.
    bool remap;
    // Each entry is a source output uid, a component and two floats. A source uid of 0 leaves that
    // component without a source.
    ParvexLinkerComponentSource_ components[4];
};

// Links every output of the sample under one state, then the derived outputs.
std::vector<uint8_t> linkSample(const std::vector<uint8_t>& assembly, const std::vector<DerivedSpec>& derived)
{
    // The assembly is parsed here only to list its output uids; an assembly that does not parse
    // throws before any linker state is created.
    pvx::format::Assembly parsed;
    if (!pvx::format::readAssembly(assembly.data(), assembly.size(), parsed))
        throw std::runtime_error("assembly does not parse");
    ParvexLinkerContext_* context = nullptr;
    ParvexLinkerHandle_* handle = nullptr;
    parvexLinkerContextInit(&context, PARVEX_LINKER_API_VERSION, ParvexEngineId_Cpu);
    parvexLinkerHandleInit(&handle, context);
    // A new session is opened first, then each output is selected by uid. Derived outputs are
    // created afterwards, so they come after every sample output, at indices 5 and 6 in the golden
    // names.
    parvexLinkerHandleSelectOutputs(handle, ParvexLinkerSelect_NewSession, 0);
    ParvexLinkerAssembly_ record{0, 0, assembly.data(), assembly.size(), kState, 0};
    parvexLinkerHandlePushAssemblyEx(handle, &record);
    for (const pvx::format::AssemblyOutput& output : parsed.outputs)
        parvexLinkerHandleSelectOutputs(handle, ParvexLinkerSelect_Output, output.uid);
    for (const DerivedSpec& spec : derived)
    {
        ParvexLinkerOutputOptions_ options{};
        options.format = spec.format;
        options.derivedParam2 = options.derivedParam3 = -1;
        options.remap = spec.remap ? 1 : 0;
        options.levels = spec.remap ? 1 : 0;
        std::copy(std::begin(spec.components), std::end(spec.components), options.components);
        // The uid is passed by address, starting as the base uid. Its value afterwards is not used
        // here.
        uint32_t uid = spec.base;
        if (parvexLinkerHandleCreateOutputEx(handle, &uid, &options) != ParvexLinker_Success)
            throw std::runtime_error("derived output refused");
    }
    const void* data = nullptr;
    uint64_t size = 0;
    // The result of linking is not checked. The bytes are copied into a vector before the handle
    // and context are released.
    parvexLinkerHandleLink(handle, &data, &size);
    std::vector<uint8_t> binary(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    parvexLinkerHandleRelease(handle);
    parvexLinkerContextRelease(context);
    return binary;
}

// One input value by archive uid: floats for float types, integers otherwise, code points for strings.
struct Setting
{
    // Archive uid; apply maps it to the engine's input index through inputIndex.
    uint32_t uid;
    uint32_t type;
    // Held as doubles. apply converts them to float or to int32 according to type; for example,
    // "Zolt" is five code points including the trailing 0.
    std::vector<double> values;
};

void apply(EngineHarness& engine, const Setting& setting)
{
    // Eight u32 slots, zeroed, so unused components push as 0.
    uint32_t raw[8] = {};
    for (size_t i = 0; i < setting.values.size(); ++i)
    {
        float asFloat = float(setting.values[i]);
        // Every type that comes up to InputType_Float4 in the enum is stored as float bits. Later
        // types go through int32_t, so a negative value keeps its two's-complement bits.
        if (setting.type <= InputType_Float4)
            std::memcpy(&raw[i], &asFloat, 4);
        else
            raw[i] = uint32_t(int32_t(setting.values[i]));
    }
    // Pushes a single value. Any nonzero result throws and names the uid that was refused.
    if (parvexHandlePushSetInput(engine.handle, 0, engine.inputIndex(setting.uid), setting.type, raw, 1) != 0)
        throw std::runtime_error("push refused for input " + std::to_string(setting.uid));
}

// A 3 x 5 image in the given format, every byte different from its neighbours.
struct TestImage
{
    // Byte i holds (i * 37 + 11) mod 256, so neighbours differ by 37 mod 256. The first bytes are
    // 11, 48 and 85. The record points into bytes, which must stay alive while it is used.
    explicit TestImage(int32_t format, uint8_t channelOrder = PARVEX_CHANNEL_ORDER_RGBA)
        : bytes(3 * 5 * pvx::format::bytesPerPixel(format))
    {
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i * 37 + 11);
        record.texture = {bytes.data(), 3, 5, uint8_t(format), channelOrder, 1, 0};
        record.level0Width = 3;
        record.level0Height = 5;
        record.pixelFormat = uint8_t(format);
        // A single level, whose size of 3 x 5 matches the texture.
        record.mipmapCount = 1;
    }
    std::vector<uint8_t> bytes;
    ParvexTextureInput_ record{};
};

struct Sample
{
    const char* name;
    // Each of these is pushed the current size exponents before the tuned settings are applied.
    std::vector<uint32_t> sizeInputs; // uids of the "$outputsize" inputs
    // The outputs to derive after linking every sample output.
    std::vector<DerivedSpec> derived;
    // Values pushed for the "tuned" variant only; "default" leaves every input at its linked
    // value.
    std::vector<Setting> tuned;
};

const std::vector<Sample>& samples()
{
    // Built once on first call. computeChecksums relies on index 1 being showcase.
    static const std::vector<Sample> list = {
        {"bricks",
         {10},
         {{1002, ParvexPixelFormat_RGBA16, false, {}},
          {1001,
           ParvexPixelFormat_L8,
           true,
           {{1003, 0, -0.5f, 1.5f}, {1001, 2, 0.2f, 0.8f}, {1004, 0, 1.0f, 0.0f}, {0, 0, 0.3f, 0.3f}}}},
         {{22, InputType_Integer2, {3, 5}},
          {23, InputType_Float, {0.1}},
          {27, InputType_Float, {0.05}},
          {9, InputType_Integer, {1}},
          {26, InputType_Integer, {7}},
          {11, InputType_Integer, {99}},
          {24, InputType_Integer, {1}},
          {25, InputType_Float, {0.33}},
          {20, InputType_Float3, {1.2, 0.5, -0.1}}}},
        {"showcase",
         {100, 200},
         {{2003, ParvexPixelFormat_L16, false, {}},
          {2001,
           ParvexPixelFormat_RGBA8,
           true,
           {{2001, 2, 0.0f, 1.0f}, {3001, 0, 0.2f, 0.8f}, {3002, 1, 1.0f, 0.0f}, {0, 0, 0.25f, 0.25f}}}},
         {{104, InputType_Float2, {0.37, -2.61}},
          {105, InputType_Integer, {5}},
          {106, InputType_Integer, {6}},
          {101, InputType_Integer, {12345}},
          {102, InputType_Float4, {0.9, -0.2, 1.5, 0.5}},
          {107, InputType_Integer3, {10, 300, 77}},
          {109, InputType_String, {'Z', 'o', 'l', 't', 0}},
          {90, InputType_Float, {0.25}},
          {201, InputType_Float, {0.3}},
          {204, InputType_Integer2, {3, 7}}}},
    };
    return list;
}

// Renders every output of the binary with the given settings and size exponents and adds one
// checksum per output, named "<sample> <output index>(<initial uid>) <variant> <width>x<height>".
void renderAll(const Sample& sample, const std::vector<uint8_t>& binary, const std::vector<Setting>& settings,
               const ParvexTextureInput_* image, const std::string& variant, std::pair<int, int> exponents,
               std::vector<std::pair<std::string, uint64_t>>& out, uint32_t onlyInitialUid = 0)
{
    // A fresh harness per call keeps values pushed in one variant from carrying into the next.
    // Settings are applied after the size exponents, so a setting naming a size input would win.
    EngineHarness engine(binary);
    for (uint32_t uid : sample.sizeInputs)
        apply(engine, {uid, InputType_Integer2, {double(exponents.first), double(exponents.second)}});
    for (const Setting& setting : settings)
        apply(engine, setting);
    ParvexHandleDesc_ desc{};
    parvexHandleGetDesc(engine.handle, &desc);
    // Every image input of the binary gets the same image, whatever its uid.
    for (uint32_t i = 0; i < desc.inputsCount; ++i)
    {
        ParvexInputDesc_ input{};
        parvexHandleGetInputDesc(engine.handle, i, &input);
        if (input.type == InputType_Image)
            parvexHandlePushSetInput(engine.handle, 0, i, InputType_Image, image, 1);
    }
    for (uint32_t i = 0; i < desc.outputsCount; ++i)
    {
        ParvexOutputDesc_ output{};
        parvexHandleGetOutputDesc(engine.handle, i, &output);
        // 0 means every output. A uid keeps the output and any derived copy sharing that initial
        // uid, as 2003 keeps indices 2 and 5.
        if (onlyInitialUid != 0 && output.initialUid != onlyInitialUid)
            continue;
        ParvexTexture_ texture = engine.render(i);
        // The hashed length is width times height times the bytes per pixel of the texture's
        // format. Exponents {5, 4} give 32 x 16.
        size_t bytes = size_t(texture.width) * texture.height * pvx::format::bytesPerPixel(texture.format);
        std::ostringstream name;
        name << sample.name << " " << i << "(" << output.initialUid << ") " << variant << " " << texture.width << "x"
             << texture.height;
        // The name records index, initial uid, variant and the size actually produced, so an
        // unexpected size shows up as a name mismatch.
        out.emplace_back(name.str(), fnv1a(static_cast<const uint8_t*>(texture.pixels), bytes));
    }
}

std::vector<std::pair<std::string, uint64_t>> computeChecksums()
{
    std::vector<std::pair<std::string, uint64_t>> checksums;
    // Exponents per size input: {5, 4} renders 32 x 16 and {8, 9} renders 256 x 512.
    const std::pair<int, int> sizes[] = {{5, 4}, {8, 9}};
    // A BGRA-ordered RGBA8 image serves both the default and tuned passes. This one texture is
    // what the image inputs hold there.
    TestImage bgra(ParvexPixelFormat_RGBA8, PARVEX_CHANNEL_ORDER_BGRA);
    for (const Sample& sample : samples())
    {
        std::vector<uint8_t> binary =
            linkSample(openArchive(readFile(samplePath(std::string(sample.name) + ".pvxar"))).assembly, sample.derived);
        // Order of entries: per sample, per size, default then tuned. kGolden is compared by
        // position, so this loop order fixes its layout.
        for (std::pair<int, int> size : sizes)
        {
            renderAll(sample, binary, {}, &bgra.record, "default", size, checksums);
            renderAll(sample, binary, sample.tuned, &bgra.record, "tuned", size, checksums);
        }
    }
    // The stencil output and its derived L16 copy read the image input: every image format.
    const Sample& showcase = samples()[1];
    // Showcase is linked afresh for the image-format pass.
    std::vector<uint8_t> binary = linkSample(openArchive(readFile(samplePath("showcase.pvxar"))).assembly, showcase.derived);
    // Only outputs with initial uid 2003 are rendered here. The variant name carries each format's
    // numeric value.
    for (int32_t format : {ParvexPixelFormat_RGBA8, ParvexPixelFormat_RGB8, ParvexPixelFormat_L8,
                           ParvexPixelFormat_RGBA16, ParvexPixelFormat_L16})
    {
        TestImage image(format);
        for (std::pair<int, int> size : sizes)
            renderAll(showcase, binary, {}, &image.record, "image" + std::to_string(format), size, checksums, 2003);
    }
    return checksums;
}

// Taken from the engine before its per-row rewrite; those of the normal output (1002) since
// format 0 has green toward the top of the picture.
const std::vector<std::pair<const char*, uint64_t>> kGolden = {
    {"bricks 0(1001) default 32x16", 0x17e304b446231f25ull},
    {"bricks 1(1002) default 32x16", 0x69beff8445b1b525ull},
    {"bricks 2(1003) default 32x16", 0xf80b0dcbf4a58013ull},
    {"bricks 3(1004) default 32x16", 0x89bfa3a928539725ull},
    {"bricks 4(1005) default 32x16", 0x7da144b97d054b25ull},
    {"bricks 5(1002) default 32x16", 0xb1a02f10d190eb25ull},
    {"bricks 6(1001) default 32x16", 0x788f96a7690ada48ull},
    {"bricks 0(1001) tuned 32x16", 0xa56be03d2c252011ull},
    {"bricks 1(1002) tuned 32x16", 0xe1b4db83023c7e39ull},
    {"bricks 2(1003) tuned 32x16", 0xa6103b7749275a2full},
    {"bricks 3(1004) tuned 32x16", 0x32b1a3599576d7a9ull},
    {"bricks 4(1005) tuned 32x16", 0xbe78bcdbd952dd25ull},
    {"bricks 5(1002) tuned 32x16", 0x1e96d83885670511ull},
    {"bricks 6(1001) tuned 32x16", 0xde3a665a65368a35ull},
    {"bricks 0(1001) default 256x512", 0x616c6588fe6fb725ull},
    {"bricks 1(1002) default 256x512", 0x4a340b37110efba5ull},
    {"bricks 2(1003) default 256x512", 0xcab621558c9da3abull},
    {"bricks 3(1004) default 256x512", 0xccacf57f89192f25ull},
    {"bricks 4(1005) default 256x512", 0xc74b47c8c74a2325ull},
    {"bricks 5(1002) default 256x512", 0xf56fbc00bccd42a5ull},
    {"bricks 6(1001) default 256x512", 0x4296b1aad1271a45ull},
    {"bricks 0(1001) tuned 256x512", 0x9ac5aff48b4fa3c9ull},
    {"bricks 1(1002) tuned 256x512", 0xbad8fede6f1f133full},
    {"bricks 2(1003) tuned 256x512", 0x03a70d14ff8acab4ull},
    {"bricks 3(1004) tuned 256x512", 0x7a53ba3251c66769ull},
    {"bricks 4(1005) tuned 256x512", 0x0dd9b5a4ccdc2325ull},
    {"bricks 5(1002) tuned 256x512", 0x34d2da5b71a3ed49ull},
    {"bricks 6(1001) tuned 256x512", 0x3ee4ac0194f6fa19ull},
    {"showcase 0(2001) default 32x16", 0xef1061a9a2b9deadull},
    {"showcase 1(2002) default 32x16", 0x7bf7a73b1ff54861ull},
    {"showcase 2(2003) default 32x16", 0x63cb2c2a0f5ea905ull},
    {"showcase 3(3001) default 32x16", 0xc6d99a5e69a01b25ull},
    {"showcase 4(3002) default 32x16", 0x1f7dcb89bf6e0825ull},
    {"showcase 5(2003) default 32x16", 0x6eeb73627fc06fcdull},
    {"showcase 6(2001) default 32x16", 0x1623c6a2e47317c8ull},
    {"showcase 0(2001) tuned 32x16", 0x49e252013d550fdfull},
    {"showcase 1(2002) tuned 32x16", 0xccf47625c1f8ae28ull},
    {"showcase 2(2003) tuned 32x16", 0x63cb2c2a0f5ea905ull},
    {"showcase 3(3001) tuned 32x16", 0xa9839e74afc013e4ull},
    {"showcase 4(3002) tuned 32x16", 0x8dd5094957980105ull},
    {"showcase 5(2003) tuned 32x16", 0x6eeb73627fc06fcdull},
    {"showcase 6(2001) tuned 32x16", 0x2edc8f1e776c76deull},
    {"showcase 0(2001) default 256x512", 0x34f4a53aea3c0520ull},
    {"showcase 1(2002) default 256x512", 0x77e2827c051bc5fbull},
    {"showcase 2(2003) default 256x512", 0x50ac4964bed26815ull},
    {"showcase 3(3001) default 256x512", 0x11f3522a211e2325ull},
    {"showcase 4(3002) default 256x512", 0x0e92d4adbb752325ull},
    {"showcase 5(2003) default 256x512", 0xe6703052638383c5ull},
    {"showcase 6(2001) default 256x512", 0x9d855f31a0056561ull},
    {"showcase 0(2001) tuned 256x512", 0x750c9677d8b13a3dull},
    {"showcase 1(2002) tuned 256x512", 0xcf204e0ebc6d2f51ull},
    {"showcase 2(2003) tuned 256x512", 0x50ac4964bed26815ull},
    {"showcase 3(3001) tuned 256x512", 0x2a846f9f560ad39bull},
    {"showcase 4(3002) tuned 256x512", 0x885516cfb49d5325ull},
    {"showcase 5(2003) tuned 256x512", 0xe6703052638383c5ull},
    {"showcase 6(2001) tuned 256x512", 0x983d9605fc4d60ddull},
    {"showcase 2(2003) image0 32x16", 0xa63a43d3c6d49d45ull},
    {"showcase 5(2003) image0 32x16", 0x6eeb73627fc06fcdull},
    {"showcase 2(2003) image0 256x512", 0x69c69b80621dfb85ull},
    {"showcase 5(2003) image0 256x512", 0xe6703052638383c5ull},
    {"showcase 2(2003) image8 32x16", 0x35cb29fb21fa26c1ull},
    {"showcase 5(2003) image8 32x16", 0x9a31f6906f13948dull},
    {"showcase 2(2003) image8 256x512", 0xd569961dccca9585ull},
    {"showcase 5(2003) image8 256x512", 0x8174fd25f8507e91ull},
    {"showcase 2(2003) image12 32x16", 0x5ef486cdc112e519ull},
    {"showcase 5(2003) image12 32x16", 0x1ba05af54817a22dull},
    {"showcase 2(2003) image12 256x512", 0x066bb2c3337e779dull},
    {"showcase 5(2003) image12 256x512", 0x99f4a4092b912829ull},
    {"showcase 2(2003) image16 32x16", 0x8402eab8b31fc172ull},
    {"showcase 5(2003) image16 32x16", 0xa646ec3815e20341ull},
    {"showcase 2(2003) image16 256x512", 0x2944154c62966cfdull},
    {"showcase 5(2003) image16 256x512", 0x16312b7e93f7dda9ull},
    {"showcase 2(2003) image28 32x16", 0xb69292810fbd6da5ull},
    {"showcase 5(2003) image28 32x16", 0x4051843b1c96c2e5ull},
    {"showcase 2(2003) image28 256x512", 0xe5597d139c93576dull},
    {"showcase 5(2003) image28 256x512", 0x235b3d572f2814b5ull},
};

} // namespace

TEST(EngineGolden, EveryOutputKeepsItsBytes)
{
    std::vector<std::pair<std::string, uint64_t>> actual = computeChecksums();
    // Printed in the same form as kGolden, so a failed count check shows the whole current table.
    std::ostringstream table;
    for (const auto& entry : actual)
        table << "    {\"" << entry.first << "\", 0x" << std::hex << std::setw(16) << std::setfill('0') << entry.second
              << std::dec << "ull},\n";
    // Checked as an ASSERT before the loop so indexing kGolden stays in range.
    ASSERT_EQ(actual.size(), kGolden.size()) << table.str();
    for (size_t i = 0; i < actual.size(); ++i)
    {
        // Names are matched by position, so a reordered or renamed output fails even when its
        // checksum is unchanged.
        EXPECT_EQ(actual[i].first, kGolden[i].first);
        // The name is attached so a checksum mismatch says which output and variant changed.
        EXPECT_EQ(actual[i].second, kGolden[i].second) << actual[i].first;
    }
}
