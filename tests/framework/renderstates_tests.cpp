/*
 * Unit tests of the renderer's internal pieces and of its states. The free-standing tests cover
 * UTF-8 decoding, reuse of sparse table slots, merging of link graph lists, comparison of output
 * formats, filling of the hard resource record, the render cache callbacks and binding of engine
 * libraries. The RenderStates tests follow one order: openSample, then instantiate, then
 * makeRenderer, then push and run. After that they inspect impl() and engine() directly.
 */
#include "renderfixture.h"

#include <parvex/framework/renderer.h>

#include "computation.h"
#include "inputstate.h"
#include "linkgraphs.h"
#include "newobject.h"
#include "renderjob.h"
#include "sparsevector.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <vector>

namespace
{

using namespace Parvora;
using namespace Parvora::Details;

// Decoding is lenient. A lead byte with no continuation still gives its payload bits, so "x\xC3"
// yields 'x' then 0x03. A stray continuation byte gives 0x00. Every result ends with a 0
// terminator, even for the empty string.
TEST(StringStates, Utf8DecodesLenientlyIntoCodePoints)
{
    struct Case
    {
        const char* text;
        // The expected list includes the trailing 0 that decodeUtf8 appends.
        std::vector<std::uint32_t> codePoints;
    };
    const Case cases[] = {
        {"a", {'a', 0}},
        {"\xC3\xA9", {0xE9, 0}},
        {"x\xC3", {'x', 0x03, 0}},
        {"\xE2\x82\xAC", {0x20AC, 0}},
        {"\x80z", {0x00, 'z', 0}},
        {"\xF0\x9F\x98\x80", {0x1F600, 0}},
        {"", {0}},
    };
    for (const Case& c : cases)
    {
        StringValue decoded;
        decodeUtf8(string(c.text), decoded);
        EXPECT_EQ(std::vector<std::uint32_t>(decoded.begin(), decoded.end()), c.codePoints) << c.text;
    }
}

// push answers the slot index it filled. Slots 2 and 0 are freed, then refilled lowest first: 7
// lands in 0, 8 lands in 2, and only the third push grows the table to slot 3.
TEST(SparseTables, TheLowestFreeSlotIsReusedFirst)
{
    Utils::SparseVectorPtr<int> table;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(table.push(shared_ptr<int>(newObject<int>(i))), std::size_t(i));
    table.free(2);
    table.free(0);
    EXPECT_EQ(table.push(shared_ptr<int>(newObject<int>(7))), 0u);
    EXPECT_EQ(table.push(shared_ptr<int>(newObject<int>(8))), 2u);
    EXPECT_EQ(table.push(shared_ptr<int>(newObject<int>(9))), 3u);
    EXPECT_EQ(*table.at(2), 8);
}

// mine holds uids 1 and 3, and other holds 2 and 3. After the merge the list is ordered 1, 2, 3,
// and the shared uid 3 points at other's state object, not mine's. Merging into an empty list
// simply takes other's two states.
TEST(LinkGraphLists, MergeKeepsTheMergedInStateOfAUidBothHold)
{
    auto state = [](std::uint32_t uid) {
        // Graph states need an instance; the list only looks at their uids.
        shared_ptr<GraphInstance> instance = GraphInstance::create(shared_ptr<const GraphDesc>(newObject<GraphDesc>()));
        shared_ptr<GraphState> made(newObject<GraphState>(*instance));
        made->mUid = uid;
        return made;
    };
    LinkGraphs mine;
    mine.mGraphs = {state(1), state(3)};
    LinkGraphs other;
    other.mGraphs = {state(2), state(3)};
    mine.merge(other);
    ASSERT_EQ(mine.mGraphs.size(), 3u);
    EXPECT_EQ(mine.mGraphs[0]->mUid, 1u);
    EXPECT_EQ(mine.mGraphs[1]->mUid, 2u);
    EXPECT_EQ(mine.mGraphs[2].get(), other.mGraphs[1].get());

    LinkGraphs empty;
    empty.merge(other);
    EXPECT_EQ(empty.mGraphs.size(), 2u);
}

// Two formats differ when exactly one side overrides, or when both override with different
// formats. When neither side overrides, the formats are ignored, so plain against luminance counts
// as equal.
TEST(OutputStates, FormatsDifferWhenOneSideOverridesOrTheOverridesDiffer)
{
    OutputFormat plain;
    OutputFormat luminance;
    luminance.format = ParvexPixelFormat_L8;
    struct Case
    {
        bool overridden;
        // The reference members bind to plain and luminance, which outlive the cases array.
        const OutputFormat& format;
        bool otherOverridden;
        const OutputFormat& other;
        bool differs;
    };
    const Case cases[] = {
        {false, plain, false, luminance, false},
        {false, luminance, true, luminance, true},
        {true, luminance, false, luminance, true},
        {true, luminance, true, luminance, false},
        {true, plain, true, luminance, true},
    };
    for (const Case& c : cases)
    {
        OutputState state;
        state.formatOverridden = c.overridden;
        state.format = c.format;
        EXPECT_EQ(state.differsFrom(c.otherOverridden, c.other), c.differs)
            << c.overridden << " " << c.format.format << " / " << c.otherOverridden << " " << c.other.format;
    }
}

// The first max(cores, 1) bytes of coreExcluded are 0, capped at 32, and the rest are 1. So 0
// cores acts like 1, and 40 cores clamps to all 32. Both budget fields hold the same fixed value
// whatever the core count.
TEST(HardResources, CoresAndBudgetFillTheRecord)
{
    struct Case
    {
        std::uint64_t cores;
        int firstExcluded;
    };
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{4, 4}, Case{32, 32}, Case{40, 32}})
    {
        RenderOptions options;
        options.mCoresCount = c.cores;
        ParvexHardResources_ record;
        Engine::fillHardResources(record, options);
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ(record.coreExcluded[i], i < c.firstExcluded ? 0 : 1) << "cores " << c.cores << " byte " << i;
        EXPECT_EQ(record.memoryBudget, 0x20004000u);
        EXPECT_EQ(record.memoryBudgetMax, 0x20004000u);
    }
}

// Adds nothing to RenderFixture; its tests use the fixture's sample, instance, renderer and engine
// helpers.
class RenderStates : public ParvoraTest::RenderFixture
{
};

// A push keeps the instance's values whole: the first takes the output size from the instance (a
// new state holds -1,-1), and a second one differs from the first only in the input that changed.
TEST_F(RenderStates, APushKeepsTheInstancesValuesAndASecondOneDiffersOnlyInWhatChanged)
{
    openSample("bricks");
    GraphInstance& graph = instantiate();
    makeRenderer();
    // A numeric input of the pushed values, as 4-byte words.
    auto pushedValue = [&](const GraphState::Values& values, std::size_t input) {
        // Copies as many words as the instance's own value holds, so the comparison covers exactly
        // that input's width.
        std::vector<std::uint32_t> words(instanceValue(graph, input).size());
        std::memcpy(words.data(), values.mInputs.at(input).value, words.size() * 4);
        return words;
    };
    ASSERT_TRUE(mRenderer->push(graph));
    // The push opened a batch in the newest job, so that job's mPushIOs shows what was recorded.
    RenderJob& job = *impl().mJobs.back();
    ASSERT_EQ(job.mPushIOs.size(), 1u);
    const GraphState::Values& first = job.mPushIOs[0]->mInstances[0]->mValues;
    const std::size_t size = ParvoraTest::inputIndex(graph, "$outputsize");
    EXPECT_EQ(pushedValue(first, size), instanceValue(graph, size));

    // Nothing is dirty here, so push answers false and drops the batch it opened. The count stays
    // at 1.
    EXPECT_FALSE(mRenderer->push(graph)) << "nothing dirty: not recorded";
    EXPECT_EQ(job.mPushIOs.size(), 1u) << "the opened batch was removed again";

    const std::size_t roughness = ParvoraTest::inputIndex(graph, "roughness");
    ParvoraTest::numeric<float>(graph, "roughness").setValue(0.125f);
    ASSERT_TRUE(mRenderer->push(graph));
    ASSERT_EQ(job.mPushIOs.size(), 2u);
    const GraphState::Values& second = job.mPushIOs[1]->mInstances[0]->mValues;
    // Only roughness changed, so every other input must compare equal to the first batch's values.
    for (std::size_t i = 0; i < graph.getInputs().size(); ++i)
        EXPECT_EQ(second.sameInput(first, i), i != roughness) << graph.getInputs()[i]->getDesc().mIdentifier.c_str();
    EXPECT_EQ(pushedValue(second, roughness), instanceValue(graph, roughness));
    // The second batch records a single output state.
    EXPECT_EQ(job.mPushIOs[1]->mInstances[0]->mOutputs.size(), 1u);

    mRenderer->run(0, 0);
    expectEngineMirrorsInstances();
}

// Two instances of the same sample share uids. The first state keeps its uids. The second gets
// translated uids and its own engine indices, and the engine's output description reports the
// translated uid.
TEST_F(RenderStates, CollidingUidsOfASecondInstanceAreTranslatedAndIndexed)
{
    openSample("bricks");
    GraphInstance& first = instantiate();
    GraphInstance& second = instantiate();
    makeRenderer();
    mRenderer->push(first);
    mRenderer->push(second);
    mRenderer->run(0, 0);
    const GraphBinary& a = *impl().mStates[first].mBinary;
    const GraphBinary& b = *impl().mStates[second].mBinary;
    EXPECT_TRUE(a.mLinked && b.mLinked);
    for (std::size_t i = 0; i < a.mOutputs.size(); ++i)
    {
        EXPECT_EQ(a.mOutputs[i].translatedUid, a.mOutputs[i].initialUid) << "the first state keeps its uids";
        EXPECT_NE(b.mOutputs[i].translatedUid, b.mOutputs[i].initialUid) << "the second collides";
        EXPECT_NE(b.mOutputs[i].index, GraphBinary::invalidIndex);
        EXPECT_NE(b.mOutputs[i].index, a.mOutputs[i].index);
        ParvexOutputDesc_ desc{};
        parvexHandleGetOutputDesc(engine().mHandle, b.mOutputs[i].index, &desc);
        EXPECT_EQ(desc.uid, b.mOutputs[i].translatedUid);
    }
    for (std::size_t i = 0; i < b.mInputs.size(); ++i)
        EXPECT_NE(b.mInputs[i].index, a.mInputs[i].index);

    // A notice while no graph is pushed changes nothing.
    const std::uint32_t before = b.mOutputs[0].translatedUid;
    Engine::uidCollisionCallback(engine().mLinkerHandle, 0, b.mOutputs[0].initialUid, 12345);
    EXPECT_EQ(b.mOutputs[0].translatedUid, before);
}

// Each relink writes the new binary into the other slot and frees the one in use. Slots go 0, then
// 1, then 0.
TEST_F(RenderStates, EngineBinariesAlternateBetweenTwoSlots)
{
    openSample("bricks");
    GraphInstance& graph = instantiate();
    makeRenderer();
    auto relink = [&] {
        OutputFormat format;
        // Toggles the override between two formats, so each call changes the format and forces a
        // relink.
        format.format = graph.getOutputs()[0]->mFormatOverride.format == 12 ? 0 : 12;
        graph.getOutputs()[0]->overrideFormat(format);
        mRenderer->push(graph);
        mRenderer->run(0, 0);
    };
    mRenderer->push(graph);
    mRenderer->run(0, 0);
    EXPECT_NE(engine().mBinaries[0].mData, nullptr);
    EXPECT_EQ(engine().mBinaries[1].mData, nullptr);
    relink();
    EXPECT_EQ(engine().mBinaries[0].mData, nullptr);
    EXPECT_NE(engine().mBinaries[1].mData, nullptr);
    relink();
    EXPECT_NE(engine().mBinaries[0].mData, nullptr);
    EXPECT_EQ(engine().mBinaries[1].mData, nullptr);
    expectEngineMirrorsInstances();
}

// Overrides a format on output 0 and levels on output 4. The run must relink and report just those
// two outputs computed.
TEST_F(RenderStates, FormatOverridesRelinkAndDerivedOutputsRender)
{
    openSample("bricks");
    GraphInstance& graph = instantiate();
    makeRenderer();
    mRenderer->push(graph);
    mRenderer->run(0, 0);

    OutputFormat luminance;
    luminance.format = ParvexPixelFormat_L8;
    graph.getOutputs()[0]->overrideFormat(luminance);
    OutputFormat levels;
    levels.perComponent[0].levelMax = 0.5f;
    graph.getOutputs()[4]->overrideFormat(levels);
    // With grabbing off in the recorder, the results stay on the outputs for the grabResult calls
    // below.
    mRecorder.mGrab = false;
    mRecorder.clear();
    ParvexHandle_* before = engine().mHandle;
    ASSERT_TRUE(mRenderer->push(graph));
    mRenderer->run(0, 0);
    EXPECT_NE(engine().mHandle, before) << "a format change relinks";
    ASSERT_EQ(mRecorder.calls().size(), 2u);
    RenderResultPtr basecolor = graph.getOutputs()[0]->grabResult();
    ASSERT_TRUE(basecolor);
    EXPECT_EQ(basecolor->getTexture().format, ParvexPixelFormat_L8);
    EXPECT_TRUE(graph.getOutputs()[4]->grabResult()) << "the derived output is computed";
}

// A run with nothing pushed answers 0. Applying a small memory budget through the renderer makes
// the next run start anyway. Restoring the default options brings back the 0 answer.
TEST_F(RenderStates, InsufficientResourcesForceTheNextRun)
{
    openSample("bricks");
    GraphInstance& graph = instantiate();
    makeRenderer();
    RenderOptions small;
    small.mMemoryBudget = 1024;
    // With no handle yet, the engine accepts the options and keeps the record for the first link.
    EXPECT_TRUE(engine().setOptions(small)) << "no handle yet: the record waits for the first link";
    mRenderer->setOptions(RenderOptions());
    mRenderer->push(graph);
    mRenderer->run(0, 0);
    EXPECT_EQ(mRenderer->run(0, 0), 0u);
    mRenderer->setOptions(small);
    EXPECT_NE(mRenderer->run(0, 0), 0u) << "forced although nothing was pushed";
    mRenderer->setOptions(RenderOptions());
    EXPECT_EQ(mRenderer->run(0, 0), 0u);
}

// Pushing the same hinted input three times records it three times. run sorts the entries and
// removes the duplicates, leaving one. That entry is encoded as the engine index shifted left by
// 8, ORed with the type, so index 5 gives 0x500 | InputType_Float.
TEST_F(RenderStates, HintsArePushedOnceAfterSorting)
{
    openSample("bricks");
    GraphInstance& graph = instantiate();
    makeRenderer();
    mRenderer->push(graph);
    mRenderer->run(0, 0);
    Computation computation(engine(), true);
    InputState hinted;
    hinted.typeFlags = InputType_Float | InputState::HintFlag;
    const float value = 0.5f;
    const std::uint32_t index = impl().mStates[graph].mBinary->mInputs[ParvoraTest::inputIndex(graph, "roughness")].index;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(computation.pushInput(index, hinted, &value));
    EXPECT_EQ(computation.mHintInputs.size(), 3u);
    computation.run();
    ASSERT_EQ(computation.mHintInputs.size(), 1u);
    EXPECT_EQ(computation.mHintInputs[0], (index << 8) | InputType_Float);
}

// Global callbacks that switch the render cache on and record what the engine hands it.
class CacheCallbacks : public ParvoraTest::CountingCallbacks
{
public:
    // A mask of 1 switches the render cache callbacks on.
    unsigned int getEnabledMask() const override { return 1; }
    void renderCacheEvict(std::uint64_t key, const void*, std::size_t) override { mCalls.push_back("evict " + hex(key)); }
    void renderCacheFetch(std::uint64_t key, void*, std::size_t) override { mCalls.push_back("fetch " + hex(key)); }
    void renderCacheRemove(std::uint64_t key) override { mCalls.push_back("remove " + hex(key)); }

    // Formats as lowercase hex with no prefix. A 64-bit key needs at most 16 digits, so 32 chars
    // is enough.
    static std::string hex(std::uint64_t key)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%llx", static_cast<unsigned long long>(key));
        return text;
    }

    std::vector<std::string> mCalls;
};

TEST(RenderCache, EvictFlagsStoreFetchAndRemoveUnderTheEngineKey)
{
    CacheCallbacks callbacks;
    ParvoraTest::ScopedCallbacks install(callbacks);
    const std::vector<char> bytes = ParvoraTest::sample("bricks");
    PackageDesc package(bytes.data(), bytes.size());
    vector<shared_ptr<GraphInstance>> instances;
    instantiate(instances, package);
    GraphInstance& graph = *instances[0];
    {
        Renderer renderer;
        renderer.push(instances);
        renderer.run(0, 0);
        Engine& engine = renderer.mRendererImpl->mEngine;
        // The expected key puts the engine's instance uid in the high 32 bits and the armed value
        // in the low 32 bits.
        const std::string key = CacheCallbacks::hex((std::uint64_t(engine.mInstanceUid) << 32) | 0x9000000Au);
        struct Case
        {
            std::uint32_t flags;
            std::vector<std::string> calls;
        };
        // Each case pairs the armed flag bits with the exact callbacks, in order, that they must
        // produce.
        const Case cases[] = {
            {5, {"evict " + key, "remove " + key}},
            {3, {"evict " + key}},
            {6, {"fetch " + key, "remove " + key}},
            {0, {}},
        };
        for (const Case& c : cases)
        {
            // The engine calls back while it computes the next output.
            callbacks.mCalls.clear();
            char buffer[4] = {};
            // Arms the engine to call the cache with these flags and this key while it computes.
            // The buffer supplies the bytes the callback may receive.
            pvxtestArmCacheEvict(c.flags, 0x9000000Au, buffer, sizeof(buffer));
            // Dirtying one output makes push record something, so run really computes and triggers
            // the armed callback.
            graph.getOutputs()[0]->flagAsDirty();
            ASSERT_TRUE(renderer.push(graph));
            renderer.run(0, 0);
            EXPECT_EQ(callbacks.mCalls, c.calls) << "flags " << c.flags;
        }

        // A handle the renderer did not make, on the renderer's own context.
        ParvexHandle_* foreign = nullptr;
        ParvexHardResources_ resources;
        Engine::fillHardResources(resources, RenderOptions());
        const Engine::Binary& binary = engine.mBinaries[0].mData != nullptr ? engine.mBinaries[0] : engine.mBinaries[1];
        ASSERT_EQ(parvexHandleInit(&foreign, engine.mContext->mContext, binary.mData, binary.mSize, &resources), 0u);
        callbacks.mCalls.clear();
        // The call succeeds on a handle no engine made, but it reaches none of the recorded
        // callbacks.
        EXPECT_EQ(pvxtestCallCacheEvict(foreign, 1, 1, nullptr, 0), 0u);
        EXPECT_TRUE(callbacks.mCalls.empty()) << "a handle no engine made is ignored";
        parvexHandleRelease(foreign);
    }
    instances.clear();
}

// Libraries missing a name, or with an old interface, are refused. The table keeps engine id 2 and
// the HandleStart pointer it had before.
TEST(EngineBinding, RefusedLibrariesKeepThePreviousEngine)
{
    for (const char* path : {PARVEX_GPU_MISSING_NAME_PATH, PARVEX_GPU_OLD_INTERFACE_PATH})
    {
        void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        DynLoad table;
        const void* start = table[DynLoad::HandleStart];
        EXPECT_FALSE(table.switchLibrary(library)) << path;
        EXPECT_EQ(table.mVersion.engineId, 2u);
        EXPECT_EQ(table[DynLoad::HandleStart], start);
        dlclose(library);
    }
    void* lowest = dlopen(PARVEX_GPU_LOWEST_INTERFACE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lowest, nullptr) << dlerror();
    {
        DynLoad table;
        // 0x10004 is the lowest interface version switchLibrary accepts.
        EXPECT_TRUE(table.switchLibrary(lowest)) << "interface 0x10004 is accepted";
        EXPECT_EQ(table.mVersion.interfaceVersion, 0x10004u);
    }
    dlclose(lowest);
    void* gpu = dlopen(PARVEX_GPU_ENGINE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(gpu, nullptr);
    {
        DynLoad table;
        EXPECT_TRUE(table.switchLibrary(gpu));
        EXPECT_EQ(table.mVersion.engineId, 1u);
        // Once switched, the table's entry is the library's own parvexHandleStart symbol.
        // Switching to nullptr returns to engine id 2.
        EXPECT_EQ(table[DynLoad::HandleStart], dlsym(gpu, "parvexHandleStart"));
        EXPECT_TRUE(table.switchLibrary(nullptr));
        EXPECT_EQ(table.mVersion.engineId, 2u);
    }
    dlclose(gpu);
}

} // namespace
