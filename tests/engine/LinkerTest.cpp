// Link sessions: uid collisions between graph states, output selection, format overrides,
// derived outputs and the cache mapping.
#include "EngineHarness.h"
#include "parvex/parvex_engine_test.h"
#include "pvx/format/Assembly.h"
#include "pvx/format/CacheMapping.h"

#include <gtest/gtest.h>

#include <set>

using namespace pvxtest;

namespace {

// Two state values let the same assembly be pushed twice in one session.
constexpr uint32_t kStateA = 0x80000001u;
constexpr uint32_t kStateB = 0x80000002u;

// Returns the archive's assembly bytes without linking them.
std::vector<uint8_t> sampleAssembly(const char* name)
{
    return openArchive(readFile(samplePath(name))).assembly;
}

// Parses assembly bytes. A parse failure is recorded as a nonfatal failure, and whatever
// readAssembly left in the struct is still returned.
pvx::format::Assembly parse(const std::vector<uint8_t>& bytes)
{
    pvx::format::Assembly assembly;
    EXPECT_TRUE(pvx::format::readAssembly(bytes.data(), bytes.size(), assembly));
    return assembly;
}

// A linker context and handle that record uid collisions.
struct LinkerFixture
{
    // The order matters. The context and its collision callback come first, then the handle, then
    // the user data. The callback reads that user data, so it must be set before any push can
    // collide.
    LinkerFixture()
    {
        parvexLinkerContextInit(&context, PARVEX_LINKER_API_VERSION, ParvexEngineId_Cpu);
        parvexLinkerContextSetCallback(
            context, ParvexLinkerCallback_UidCollision,
            reinterpret_cast<ParvexLinkerCallbackFn>(+[](ParvexLinkerHandle_* h, uint32_t type, uint32_t from, uint32_t to) {
                void* data = nullptr;
                parvexLinkerHandleGetUserData(h, &data);
                // Every uid collision the linker reports is appended as (type, previous uid, new
                // uid).
                static_cast<std::vector<Collision>*>(data)->push_back({type, from, to});
            }));
        parvexLinkerHandleInit(&handle, context);
        // The handle keeps the address of collisions, so the fixture has to stay at the address
        // where it was constructed for as long as the handle exists.
        parvexLinkerHandleSetUserData(handle, &collisions);
    }
    ~LinkerFixture()
    {
        // The handle is released before the context it was created from.
        parvexLinkerHandleRelease(handle);
        parvexLinkerContextRelease(context);
    }
    // Pushes one assembly under a state and returns the linker code. This is
    // ParvexLinker_ErrorNoSession when no session is open.
    uint32_t push(const std::vector<uint8_t>& assembly, uint32_t state)
    {
        // The first two and the last fields are left at zero. Only the bytes, their size and the
        // state are filled.
        ParvexLinkerAssembly_ record{0, 0, assembly.data(), assembly.size(), state, 0};
        return parvexLinkerHandlePushAssemblyEx(handle, &record);
    }
    // Links the current session and copies the result into a vector that the caller owns.
    std::vector<uint8_t> link()
    {
        const void* data = nullptr;
        uint64_t size = 0;
        // EXPECT rather than ASSERT, so a failed link still returns. With size 0 the vector is
        // empty.
        EXPECT_EQ(parvexLinkerHandleLink(handle, &data, &size), uint32_t(ParvexLinker_Success));
        const uint8_t* begin = static_cast<const uint8_t*>(data);
        return {begin, begin + size};
    }

    ParvexLinkerContext_* context = nullptr;
    ParvexLinkerHandle_* handle = nullptr;
    std::vector<Collision> collisions;
};

} // namespace

// Pushing one archive under two states must rename each input and output uid of the second copy
// exactly once, deterministically.
TEST(Linker, TwoStatesOfOnePackageCollideOnEveryUidAndEachIsRenamedOnce)
{
    std::vector<uint8_t> bytes = sampleAssembly("showcase.pvxar");
    pvx::format::Assembly assembly = parse(bytes);
    std::set<uint32_t> inputUids, outputUids;
    for (const auto& input : assembly.inputs)
        inputUids.insert(input.uid);
    for (const auto& output : assembly.outputs)
        outputUids.insert(output.uid);

    // The same bytes are pushed first under A, then under B.
    LinkResult linked = linkAll(bytes, {kStateA, kStateB});
    // One collision per distinct uid. For example, 6 input uids and 4 output uids must give 10
    // reports.
    ASSERT_EQ(linked.collisions.size(), inputUids.size() + outputUids.size());
    std::set<uint32_t> reportedInputs, reportedOutputs, newUids;
    for (const Collision& c : linked.collisions)
    {
        bool isOutput = c.type == ParvexLinkerCollision_Output;
        // insert fails on a repeat, so each previous uid may be reported only once per kind.
        EXPECT_TRUE((isOutput ? reportedOutputs : reportedInputs).insert(c.previous).second) << c.previous;
        EXPECT_TRUE(newUids.insert(c.next).second);
        // A new uid may not reuse any uid that appears in the archive.
        EXPECT_FALSE(inputUids.count(c.next) || outputUids.count(c.next));
    }
    EXPECT_EQ(reportedInputs, inputUids);
    EXPECT_EQ(reportedOutputs, outputUids);

    // The engine binary lists the second state's outputs under their new uids.
    EngineHarness engine(linked.binary);
    for (const Collision& c : linked.collisions)
        if (c.type == ParvexLinkerCollision_Output)
        {
            ParvexOutputDesc_ desc{};
            // The harness looks an output up by its archive uid and its state. The B copy must
            // carry the new uid.
            parvexHandleGetOutputDesc(engine.handle, engine.outputIndex(c.previous, kStateB), &desc);
            EXPECT_EQ(desc.uid, c.next);
            parvexHandleGetOutputDesc(engine.handle, engine.outputIndex(c.previous, kStateA), &desc);
            // The first state pushed keeps its archive uids.
            EXPECT_EQ(desc.uid, c.previous);
        }

    // Renaming is deterministic: the same pushes give the same uids and the same binary.
    LinkResult again = linkAll(bytes, {kStateA, kStateB});
    EXPECT_EQ(again.collisions, linked.collisions);
    // The same pushes must give byte-identical binaries.
    EXPECT_EQ(again.binary, linked.binary);
}

// A session selects which outputs go into the binary. Every pushed input is kept regardless of the
// selection.
TEST(Linker, ABinaryHoldsTheSelectedOutputsAndEveryPushedInput)
{
    std::vector<uint8_t> bytes = sampleAssembly("bricks.pvxar");
    pvx::format::Assembly assembly = parse(bytes);
    LinkerFixture linker;
    // Pushing before NewSession is refused.
    EXPECT_EQ(linker.push(bytes, kStateA), uint32_t(ParvexLinker_ErrorNoSession));
    ASSERT_EQ(parvexLinkerHandleSelectOutputs(linker.handle, ParvexLinkerSelect_NewSession, 0), 0u);
    ASSERT_EQ(linker.push(bytes, kStateA), 0u);
    // Selects output 1003 by uid.
    EXPECT_EQ(parvexLinkerHandleSelectOutputs(linker.handle, ParvexLinkerSelect_Output, 1003), 0u);
    EXPECT_EQ(parvexLinkerHandleSelectOutputs(linker.handle, ParvexLinkerSelect_Output, 4242),
              uint32_t(ParvexLinker_ErrorUnknownUid));
    // Select mode 3 is not a supported mode.
    EXPECT_EQ(parvexLinkerHandleSelectOutputs(linker.handle, 3, 1003), uint32_t(ParvexLinker_ErrorUnsupported));

    EngineHarness engine(linker.link());
    ParvexHandleDesc_ desc{};
    parvexHandleGetDesc(engine.handle, &desc);
    // Only the one selected output is included, even though the archive has more.
    EXPECT_EQ(desc.outputsCount, 1u);
    // Inputs are not filtered by the output selection.
    EXPECT_EQ(desc.inputsCount, assembly.inputs.size());
    // The harness lookup succeeds for the selected output.
    EXPECT_NO_THROW(engine.outputIndex(1003));

    // Linking ended the session.
    const void* data = nullptr;
    uint64_t size = 0;
    // Link closes the session, so a second link without NewSession fails.
    EXPECT_EQ(parvexLinkerHandleLink(linker.handle, &data, &size), uint32_t(ParvexLinker_ErrorNoSession));
}

TEST(Linker, FormatOverridesChangeTheComputedTexture)
{
    std::vector<uint8_t> bytes = sampleAssembly("bricks.pvxar");
    LinkerFixture linker;
    // Return codes are not checked here; they are checked in the test above.
    parvexLinkerHandleSelectOutputs(linker.handle, ParvexLinkerSelect_NewSession, 0);
    linker.push(bytes, kStateA);
    parvexLinkerHandleSelectOutputs(linker.handle, ParvexLinkerSelect_Output, 1001);
    // The override applies to a selected output uid.
    EXPECT_EQ(parvexLinkerHandleSetOutputFormat(linker.handle, 1001, ParvexPixelFormat_RGBA16, 1), 0u);
    // Format value 64 is unsupported here, just as it yields only mid grey when passed as an image
    // input.
    EXPECT_EQ(parvexLinkerHandleSetOutputFormat(linker.handle, 1001, 64, 1), uint32_t(ParvexLinker_ErrorUnsupported));
    // Uid 99 does not exist in the session.
    EXPECT_EQ(parvexLinkerHandleSetOutputFormat(linker.handle, 99, 0, 1), uint32_t(ParvexLinker_ErrorUnknownUid));
    EngineHarness engine(linker.link());
    EXPECT_EQ(engine.render(engine.outputIndex(1001)).format, ParvexPixelFormat_RGBA16);
}

TEST(Linker, DerivedOutputsKeepOrRewriteTheirUidAndRemapComponents)
{
    std::vector<uint8_t> bytes = sampleAssembly("bricks.pvxar");
    LinkerFixture linker;
    parvexLinkerHandleSelectOutputs(linker.handle, ParvexLinkerSelect_NewSession, 0);
    linker.push(bytes, kStateA);
    parvexLinkerHandleSelectOutputs(linker.handle, ParvexLinkerSelect_Output, 1005);

    // Derived from the base colour, which is not selected: the uid stays.
    ParvexLinkerOutputOptions_ options{};
    // The derived output is RGBA8.
    options.format = ParvexPixelFormat_RGBA8;
    options.derivedParam1 = 1;
    options.derivedParam2 = options.derivedParam3 = -1;
    // The requested uid is 1001, the base colour, which this session has not selected.
    options.outputUid = 1001;
    options.remap = 1;
    options.levels = 1;
    // Red from the metallic map (0), green a constant level of 0.5, blue and alpha unset.
    options.components[0] = {1005, 0, 0.0f, 1.0f};
    // The source uid 0 means a constant. Here both floats are 0.5, which gives 128 after
    // conversion.
    options.components[1] = {0, 0, 0.5f, 0.5f};
    options.components[2] = {0, 0, 0.0f, 1.0f};
    options.components[3] = {0, 0, 1.0f, 1.0f};
    // In/out: holds the requested uid before the call and the uid actually assigned after it.
    uint32_t uid = 1001;
    ASSERT_EQ(parvexLinkerHandleCreateOutputEx(linker.handle, &uid, &options), 0u);
    // 1001 is not taken by any selected output, so it is kept.
    EXPECT_EQ(uid, 1001u);

    // From the selected metallic map: its uid is taken, so the derived one gets another.
    ParvexLinkerOutputOptions_ plain{};
    plain.format = ParvexPixelFormat_L8;
    plain.derivedParam1 = 2;
    plain.derivedParam2 = plain.derivedParam3 = -1;
    plain.outputUid = 1005;
    uint32_t rewritten = 1005;
    ASSERT_EQ(parvexLinkerHandleCreateOutputEx(linker.handle, &rewritten, &plain), 0u);
    // 1005 is already selected, so the linker assigns another uid.
    EXPECT_NE(rewritten, 1005u);
    uint32_t unknown = 4242;
    // The uid passed in is looked up. 4242 is unknown even though outputUid names a known output.
    EXPECT_EQ(parvexLinkerHandleCreateOutputEx(linker.handle, &unknown, &plain), uint32_t(ParvexLinker_ErrorUnknownUid));

    EngineHarness engine(linker.link());
    ParvexHandleDesc_ desc{};
    parvexHandleGetDesc(engine.handle, &desc);
    // The selected 1005 plus the two derived outputs.
    EXPECT_EQ(desc.outputsCount, 3u);

    uint32_t metallic = engine.inputIndex(24);
    // Metallic on. Its map then renders 255, as in the metallic case in the outputs test.
    engine.pushInts(metallic, InputType_Integer, {1});
    uint32_t derivedIndex = 0;
    // Finds the derived output that kept uid 1001, since output order in the binary is not
    // assumed.
    for (uint32_t i = 0; i < desc.outputsCount; ++i)
    {
        ParvexOutputDesc_ out{};
        parvexHandleGetOutputDesc(engine.handle, i, &out);
        if (out.uid == 1001)
            derivedIndex = i;
    }
    ParvexTexture_ texture = engine.render(derivedIndex);
    // Traced channels: red copies the metallic map (255), green is the 0.5 constant (128), blue is
    // 0 and alpha is 255.
    EXPECT_EQ(pixelAt(texture, 3, 7), (std::vector<uint8_t>{255, 128, 0, 255}));
}

TEST(Linker, CacheMappingListsTheInputsBothBinariesShare)
{
    std::vector<uint8_t> bytes = sampleAssembly("bricks.pvxar");
    pvx::format::Assembly assembly = parse(bytes);
    LinkerFixture linker;
    // Starts a new session, pushes the states, and selects 1005 together with any renamed copy of
    // it, so each state has its metallic output in the binary.
    auto linkStates = [&](std::vector<uint32_t> states) {
        parvexLinkerHandleSelectOutputs(linker.handle, ParvexLinkerSelect_NewSession, 0);
        // Cleared, so only this link's renames are used to find the copy of 1005.
        linker.collisions.clear();
        for (uint32_t state : states)
            linker.push(bytes, state);
        parvexLinkerHandleSelectOutputs(linker.handle, ParvexLinkerSelect_Output, 1005);
        for (const Collision& c : linker.collisions)
            if (c.type == ParvexLinkerCollision_Output && c.previous == 1005)
                parvexLinkerHandleSelectOutputs(linker.handle, ParvexLinkerSelect_Output, c.next);
        return linker.link();
    };
    std::vector<uint8_t> first = linkStates({kStateA});
    // The cache mapping is taken after this second link, and it relates the second link's binary
    // to the first's.
    std::vector<uint8_t> second = linkStates({kStateA, kStateB});
    ParvexCacheMapping_* mapping = nullptr;
    // Flags 0 with a null extra argument; a flag of 1 is rejected in the null-argument test.
    ASSERT_EQ(parvexLinkerHandleGetCacheMapping(linker.handle, &mapping, 0, nullptr), 0u);
    std::vector<pvx::format::CacheKey> keys;
    ASSERT_TRUE(pvx::format::readCacheMapping(mapping, keys));
    // One key per archive input. Only state A exists in both binaries, so B's inputs are not
    // listed.
    ASSERT_EQ(keys.size(), assembly.inputs.size());
    for (const pvx::format::CacheKey& key : keys)
        EXPECT_EQ(key.stateUid, kStateA);

    // The old handle's values reach the new handle for the listed inputs only.
    EngineHarness oldEngine(first);
    EngineHarness newEngine(second);
    uint32_t metallic = oldEngine.inputIndex(24);
    oldEngine.pushInts(metallic, InputType_Integer, {1});
    oldEngine.pushFloats(oldEngine.inputIndex(20), InputType_Float3, {0.25f, 0.5f, 0.75f});
    // Start runs on the old handle after the pushes and before the transfer, as in every transfer
    // in this file.
    parvexHandleStart(oldEngine.handle, 0);
    ASSERT_EQ(parvexHandleTransferCache(newEngine.handle, oldEngine.handle, mapping), 0u);

    auto read = [](EngineHarness& engine, uint32_t index) {
        // Up to four words, enough for a Float4 or Integer4 value; count is set to the number
        // actually written.
        uint32_t words[4] = {}, count = 0;
        pvxtestReadInput(engine.handle, index, words, 4, &count, nullptr);
        return std::vector<uint32_t>(words, words + count);
    };
    EXPECT_EQ(read(newEngine, newEngine.inputIndex(24, kStateA)), std::vector<uint32_t>{1});
    // Float bits arrive unchanged, so the word vectors compare equal.
    EXPECT_EQ(read(newEngine, newEngine.inputIndex(20, kStateA)), read(oldEngine, oldEngine.inputIndex(20)));
    // State B was not in the old binary, so its input keeps the default 0.
    EXPECT_EQ(read(newEngine, newEngine.inputIndex(24, kStateB)), std::vector<uint32_t>{0});
    // The new state's metallic map renders from its default, the old state's from the carried value.
    EXPECT_EQ(pixelAt(newEngine.render(newEngine.outputIndex(1005, kStateA)), 0, 0), std::vector<uint8_t>{255});
    EXPECT_EQ(pixelAt(newEngine.render(newEngine.outputIndex(1005, kStateB)), 0, 0), std::vector<uint8_t>{0});

    // Without a mapping nothing is carried.
    EngineHarness fresh(second);
    EXPECT_EQ(parvexHandleTransferCache(fresh.handle, oldEngine.handle, nullptr), 0u);
    // The null mapping is accepted but copies nothing, so the input keeps its default.
    EXPECT_EQ(read(fresh, fresh.inputIndex(24, kStateA)), std::vector<uint32_t>{0});
}

TEST(Linker, OptionsAndNullArguments)
{
    LinkerFixture linker;
    // Collision policy 0 is the only value accepted.
    EXPECT_EQ(parvexLinkerContextSetOption(linker.context, ParvexLinkerOption_UidCollisionPolicy, 0), 0u);
    EXPECT_EQ(parvexLinkerContextSetOption(linker.context, ParvexLinkerOption_UidCollisionPolicy, 1),
              uint32_t(ParvexLinker_ErrorUnsupported));
    EXPECT_EQ(parvexLinkerContextSetOption(linker.context, 5, 0), uint32_t(ParvexLinker_ErrorUnsupported));
    EXPECT_EQ(parvexLinkerContextSetCallback(linker.context, 9, nullptr), uint32_t(ParvexLinker_ErrorUnsupported));

    const uint32_t invalid = ParvexLinker_ErrorInvalidArgument;
    uint32_t uid = 1;
    const void* data = nullptr;
    uint64_t size = 0;
    ParvexCacheMapping_* mapping = nullptr;
    ParvexLinkerOutputOptions_ options{};
    // The null checks come first. Each one returns InvalidArgument before any other validation.
    EXPECT_EQ(parvexLinkerContextSetOption(nullptr, 3, 0), invalid);
    EXPECT_EQ(parvexLinkerHandleSetUserData(nullptr, nullptr), invalid);
    EXPECT_EQ(parvexLinkerHandleGetUserData(linker.handle, nullptr), invalid);
    EXPECT_EQ(parvexLinkerHandleSelectOutputs(nullptr, 2, 0), invalid);
    EXPECT_EQ(parvexLinkerHandlePushAssemblyEx(linker.handle, nullptr), invalid);
    EXPECT_EQ(parvexLinkerHandleCreateOutputEx(nullptr, &uid, &options), invalid);
    EXPECT_EQ(parvexLinkerHandleCreateOutputEx(linker.handle, nullptr, &options), invalid);
    EXPECT_EQ(parvexLinkerHandleSetOutputFormat(nullptr, 1, 0, 0), invalid);
    EXPECT_EQ(parvexLinkerHandleLink(nullptr, &data, &size), invalid);
    EXPECT_EQ(parvexLinkerHandleLink(linker.handle, nullptr, &size), invalid);
    EXPECT_EQ(parvexLinkerHandleGetCacheMapping(nullptr, &mapping, 0, nullptr), invalid);
    // A flag of 1 is refused with InvalidArgument rather than Unsupported.
    EXPECT_EQ(parvexLinkerHandleGetCacheMapping(linker.handle, &mapping, 1, nullptr), invalid);

    // A malformed assembly is refused and adds nothing.
    parvexLinkerHandleSelectOutputs(linker.handle, ParvexLinkerSelect_NewSession, 0);
    // Three bytes are too short to be an assembly.
    std::vector<uint8_t> garbage = {1, 2, 3};
    EXPECT_EQ(linker.push(garbage, kStateA), uint32_t(ParvexLinker_ErrorMalformed));
    // A refused push must not report any uid collision.
    EXPECT_TRUE(linker.collisions.empty());
}

TEST(Linker, ARelinkThatGivesAStateItsOriginalUidsBackCarriesItsValues)
{
    // A and B are linked together (B renamed); then A goes away and B is linked alone under the
    // archive's uids. B's values must follow it by state and initial uid, not by translated uid.
    std::vector<uint8_t> bytes = sampleAssembly("bricks.pvxar");
    LinkerFixture linker;
    // Selects 1005 for each state right after pushing it. A renamed copy is selected by its new
    // uid.
    auto linkStates = [&](std::vector<uint32_t> states) {
        parvexLinkerHandleSelectOutputs(linker.handle, ParvexLinkerSelect_NewSession, 0);
        linker.collisions.clear();
        for (uint32_t state : states)
        {
            linker.push(bytes, state);
            uint32_t uid = 1005;
            for (const Collision& c : linker.collisions)
                if (c.type == ParvexLinkerCollision_Output && c.previous == 1005)
                    uid = c.next;
            EXPECT_EQ(parvexLinkerHandleSelectOutputs(linker.handle, ParvexLinkerSelect_Output, uid), 0u);
        }
        return linker.link();
    };
    std::vector<uint8_t> both = linkStates({kStateA, kStateB});
    std::vector<uint8_t> alone = linkStates({kStateB});
    // B alone collides with nothing, so it keeps the archive's uids.
    EXPECT_TRUE(linker.collisions.empty());
    ParvexCacheMapping_* mapping = nullptr;
    ASSERT_EQ(parvexLinkerHandleGetCacheMapping(linker.handle, &mapping, 0, nullptr), 0u);

    EngineHarness oldEngine(both);
    EngineHarness newEngine(alone);
    uint32_t oldMetallicB = oldEngine.inputIndex(24, kStateB);
    ParvexInputDesc_ oldDesc{}, newDesc{};
    parvexHandleGetInputDesc(oldEngine.handle, oldMetallicB, &oldDesc);
    parvexHandleGetInputDesc(newEngine.handle, newEngine.inputIndex(24, kStateB), &newDesc);
    // In the old binary, B's metallic input carries a renamed uid; in the new one it carries 24,
    // so a transfer keyed on translated uids alone would miss it.
    ASSERT_NE(oldDesc.uid, newDesc.uid);
    EXPECT_EQ(newDesc.uid, 24u);

    oldEngine.pushInts(oldMetallicB, InputType_Integer, {1});
    // Exponents {1,1} give 2 x 2. The carried size is confirmed by the width check below.
    oldEngine.pushInts(oldEngine.inputIndex(10, kStateB), InputType_Integer2, {1, 1});
    parvexHandleStart(oldEngine.handle, 0);
    ASSERT_EQ(parvexHandleTransferCache(newEngine.handle, oldEngine.handle, mapping), 0u);
    ParvexTexture_ texture = newEngine.render(newEngine.outputIndex(1005, kStateB));
    EXPECT_EQ(texture.width, 2);
    // (1,1) is the last pixel of the 2 x 2 texture; 255 shows the metallic value was carried too.
    EXPECT_EQ(pixelAt(texture, 1, 1), std::vector<uint8_t>{255});
}

TEST(Linker, TransferCarriesImageAndStringValues)
{
    std::vector<uint8_t> bytes = sampleAssembly("showcase.pvxar");
    LinkerFixture linker;
    // Links the same single state twice, so the mapping relates two identical binaries.
    auto linkState = [&] {
        parvexLinkerHandleSelectOutputs(linker.handle, ParvexLinkerSelect_NewSession, 0);
        linker.push(bytes, kStateA);
        parvexLinkerHandleSelectOutputs(linker.handle, ParvexLinkerSelect_Output, 2003);
        return linker.link();
    };
    std::vector<uint8_t> first = linkState();
    std::vector<uint8_t> second = linkState();
    ParvexCacheMapping_* mapping = nullptr;
    ASSERT_EQ(parvexLinkerHandleGetCacheMapping(linker.handle, &mapping, 0, nullptr), 0u);

    EngineHarness oldEngine(first);
    EngineHarness newEngine(second);
    uint8_t pixel[4] = {1, 2, 3, 4};
    ParvexTextureInput_ image{};
    image.texture = {pixel, 1, 1, ParvexPixelFormat_RGBA8, PARVEX_CHANNEL_ORDER_RGBA, 1, 0};
    // UTF-32 words with a terminating zero. One value is above 16 bits, which checks that whole
    // 32-bit words are carried.
    const uint32_t label[] = {'Z', 0x1F600, 't', 0};
    ASSERT_EQ(parvexHandlePushSetInput(oldEngine.handle, 0, oldEngine.inputIndex(110), InputType_Image, &image, 1), 0u);
    ASSERT_EQ(parvexHandlePushSetInput(oldEngine.handle, 0, oldEngine.inputIndex(109), InputType_String, label, 1), 0u);
    parvexHandleStart(oldEngine.handle, 0);
    ASSERT_EQ(parvexHandleTransferCache(newEngine.handle, oldEngine.handle, mapping), 0u);

    const ParvexTextureInput_* carried = nullptr;
    // It starts at 99, so the zero checked below proves the call wrote it.
    uint32_t count = 99;
    ASSERT_EQ(pvxtestReadInput(newEngine.handle, newEngine.inputIndex(110), nullptr, 0, &count, &carried), 0u);
    EXPECT_EQ(carried, &image); // the record pointer itself
    EXPECT_EQ(count, 0u);
    uint32_t words[8] = {};
    ASSERT_EQ(pvxtestReadInput(newEngine.handle, newEngine.inputIndex(109), words, 8, &count, nullptr), 0u);
    // The count excludes the terminating zero.
    EXPECT_EQ(std::vector<uint32_t>(words, words + count), (std::vector<uint32_t>{'Z', 0x1F600, 't'}));
    // The carried image is what the new handle computes from.
    ParvexTexture_ texture = newEngine.render(newEngine.outputIndex(2003));
    // The rendered pixel matches the carried image's pixel, with RGBA order and no conversion.
    EXPECT_EQ(pixelAt(texture, 0, 0), (std::vector<uint8_t>{1, 2, 3, 4}));
}
