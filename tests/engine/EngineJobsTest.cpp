// The engine's job queue: callback counts and order, hints, stop and resume, flush, input
// checks, the resources state flag, image locking and texture lifetime.
#include "EngineHarness.h"
#include "parvex/parvex_engine_test.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <thread>

using namespace pvxtest;
using Kind = Event::Kind;

namespace {

// The state uid used for every single-state binary; kState + 1 is the second state in the
// two-state tests.
constexpr uint32_t kState = 0x80000001u;

// Linked once per process and shared; each harness builds its own handle from these bytes.
const std::vector<uint8_t>& bricksBinary()
{
    static const std::vector<uint8_t> binary =
        linkAll(openArchive(readFile(samplePath("bricks.pvxar"))).assembly, {kState}).binary;
    return binary;
}

// Caches one binary per distinct state list, so each list is linked only once.
const std::vector<uint8_t>& showcaseBinary(std::vector<uint32_t> states = {kState})
{
    static std::map<std::vector<uint32_t>, std::vector<uint8_t>> binaries;
    auto found = binaries.find(states);
    if (found == binaries.end())
        found = binaries.emplace(states, linkAll(openArchive(readFile(samplePath("showcase.pvxar"))).assembly, states).binary)
                    .first;
    return found->second;
}

// Reduces events to (kind, user) pairs so a whole expected sequence can be compared with ==.
std::vector<std::pair<Kind, uintptr_t>> kindsAndUsers(const std::vector<Event>& events)
{
    std::vector<std::pair<Kind, uintptr_t>> result;
    for (const Event& event : events)
        result.emplace_back(event.kind, event.user);
    return result;
}

// Makes the engine shrink every texture to 2 x 2 so the tests stay fast.
void useTinyTextures(EngineHarness& engine)
{
    // Pushed with user 99 and run at once, then the log is cleared so each test starts counting
    // from an empty event list.
    engine.pushInts(engine.inputIndex(10), InputType_Integer2, {1, 1}, 99);
    parvexHandleStart(engine.handle, 0);
    engine.events.clear();
}

} // namespace

// Jobs run in push order. An output job gets one Output callback per output, in array order and
// with the job's user value, and then one Job callback.
TEST(EngineJobs, StartRunsJobsFirstInFirstOutWithOneCallbackPerJobAndOutput)
{
    EngineHarness engine(bricksBinary());
    useTinyTextures(engine);
    // The array order, not the index order, is what events[2] and events[3] check.
    uint32_t outputs[2] = {engine.outputIndex(1003), engine.outputIndex(1001)};
    ASSERT_EQ(engine.pushInts(engine.inputIndex(24), InputType_Integer, {1}, 11), 0u);
    ASSERT_EQ(engine.pushFloats(engine.inputIndex(25), InputType_Float, {0.5f}, 12), 0u);
    ASSERT_EQ(parvexHandlePushOutputs(engine.handle, 0, outputs, 2, 13), 0u);
    ASSERT_EQ(engine.pushInts(engine.inputIndex(11), InputType_Integer, {5}, 14), 0u);
    ASSERT_EQ(parvexHandleStart(engine.handle, 0), uint32_t(Parvex_Success));

    std::vector<std::pair<Kind, uintptr_t>> expected = {
        {Kind::Job, 11}, {Kind::Job, 12}, {Kind::Output, 13}, {Kind::Output, 13}, {Kind::Job, 13}, {Kind::Job, 14}};
    EXPECT_EQ(kindsAndUsers(engine.events), expected);
    EXPECT_EQ(engine.events[2].index, outputs[0]);
    EXPECT_EQ(engine.events[3].index, outputs[1]);
    EXPECT_EQ(engine.textures[outputs[0]].size(), 1u);
    EXPECT_EQ(engine.textures[outputs[1]].size(), 1u);

    // The queue is empty: another start calls nothing.
    engine.events.clear();
    EXPECT_EQ(parvexHandleStart(engine.handle, 0), uint32_t(Parvex_Success));
    EXPECT_TRUE(engine.events.empty());
}

TEST(EngineJobs, HintPushesQueueNothingAndCallNothing)
{
    EngineHarness engine(bricksBinary());
    useTinyTextures(engine);
    uint32_t metallic = engine.inputIndex(24);
    uint32_t output = engine.outputIndex(1005);
    // A hint with null data is accepted even though a real push needs data.
    EXPECT_EQ(parvexHandlePushSetInput(engine.handle, PARVEX_PUSH_HINT, metallic, InputType_Integer, nullptr, 0), 0u);
    EXPECT_EQ(parvexHandlePushOutputs(engine.handle, PARVEX_PUSH_HINT, &output, 1, 0), 0u);
    EXPECT_EQ(parvexHandleStart(engine.handle, 0), uint32_t(Parvex_Success));
    EXPECT_TRUE(engine.events.empty());
    EXPECT_TRUE(engine.textures[output].empty());

    // A hint is not a reset: a value pushed before stays.
    engine.pushInts(metallic, InputType_Integer, {1});
    parvexHandleStart(engine.handle, 0);
    parvexHandlePushSetInput(engine.handle, PARVEX_PUSH_HINT, metallic, InputType_Integer, nullptr, 0);
    parvexHandleStart(engine.handle, 0);
    uint32_t words[4] = {}, count = 0;
    // Test hook that reads the current stored value of an input.
    pvxtestReadInput(engine.handle, metallic, words, 4, &count, nullptr);
    EXPECT_EQ(words[0], 1u);
}

// The stop is issued on another thread from inside the Job callback for user 2, and that thread is
// joined before the callback returns, so the stop is pending when control goes back to the engine.
// Start must finish job 2, return ErrorStopped, and leave jobs 3 and 4 queued for the next Start.
TEST(EngineJobs, StopFromAnotherThreadEndsStartAfterTheCurrentJobAndStartResumes)
{
    EngineHarness engine(bricksBinary());
    useTinyTextures(engine);
    uint32_t output = engine.outputIndex(1005);
    engine.pushInts(engine.inputIndex(24), InputType_Integer, {1}, 1);
    parvexHandlePushOutputs(engine.handle, 0, &output, 1, 2);
    engine.pushInts(engine.inputIndex(24), InputType_Integer, {0}, 3);
    parvexHandlePushOutputs(engine.handle, 0, &output, 1, 4);

    bool stopped = false;
    engine.onEvent = [&](const Event& event) {
        if (event.kind == Kind::Job && event.user == 2 && !stopped)
        {
            stopped = true;
            std::thread stopper([&] { parvexHandleStop(engine.handle, PARVEX_STOP_AFTER_JOB); });
            stopper.join();
        }
    };
    EXPECT_EQ(parvexHandleStart(engine.handle, 0), uint32_t(Parvex_ErrorStopped));
    EXPECT_EQ(kindsAndUsers(engine.events),
              (std::vector<std::pair<Kind, uintptr_t>>{{Kind::Job, 1}, {Kind::Output, 2}, {Kind::Job, 2}}));

    EXPECT_EQ(parvexHandleStart(engine.handle, 0), uint32_t(Parvex_Success));
    EXPECT_EQ(kindsAndUsers(engine.events),
              (std::vector<std::pair<Kind, uintptr_t>>{
                  {Kind::Job, 1}, {Kind::Output, 2}, {Kind::Job, 2}, {Kind::Job, 3}, {Kind::Output, 4}, {Kind::Job, 4}}));
    ASSERT_EQ(engine.textures[output].size(), 2u);
    // The first texture was rendered with metallic 1 and the second with 0, so pixel (0, 0) reads
    // 255 and then 0, one byte each.
    EXPECT_EQ(pixelAt(engine.textures[output][0], 0, 0), std::vector<uint8_t>{255});
    EXPECT_EQ(pixelAt(engine.textures[output][1], 0, 0), std::vector<uint8_t>{0});
}

// A stop sent while nothing is running is remembered and ends the next Start before any job runs.
// The Start after that runs the queued job. The second part shows that a flush also clears a
// pending stop.
TEST(EngineJobs, AStopWhileIdleEndsOnlyTheNextStartAndFlushDropsIt)
{
    EngineHarness engine(bricksBinary());
    engine.pushInts(engine.inputIndex(24), InputType_Integer, {1}, 1);
    parvexHandleStop(engine.handle, PARVEX_STOP_AFTER_JOB);
    EXPECT_EQ(parvexHandleStart(engine.handle, 0), uint32_t(Parvex_ErrorStopped));
    EXPECT_TRUE(engine.events.empty());
    EXPECT_EQ(parvexHandleStart(engine.handle, 0), uint32_t(Parvex_Success));
    EXPECT_EQ(engine.count(Kind::Job), 1u);

    parvexHandleStop(engine.handle, PARVEX_STOP_AFTER_JOB);
    parvexHandleFlush(engine.handle);
    engine.pushInts(engine.inputIndex(24), InputType_Integer, {0}, 2);
    EXPECT_EQ(parvexHandleStart(engine.handle, 0), uint32_t(Parvex_Success));
    EXPECT_EQ(engine.count(Kind::Job), 2u);
}

// A flush drops the queued set-input too, not only the output job: no callbacks fire and metallic
// still reads 0.
TEST(EngineJobs, FlushDropsQueuedJobsWithoutCallbacks)
{
    EngineHarness engine(bricksBinary());
    uint32_t metallic = engine.inputIndex(24);
    uint32_t output = engine.outputIndex(1005);
    engine.pushInts(metallic, InputType_Integer, {1});
    parvexHandlePushOutputs(engine.handle, 0, &output, 1, 7);
    ASSERT_EQ(parvexHandleFlush(engine.handle), 0u);
    EXPECT_EQ(parvexHandleStart(engine.handle, 0), uint32_t(Parvex_Success));
    EXPECT_TRUE(engine.events.empty());
    uint32_t words[4] = {}, count = 0;
    pvxtestReadInput(engine.handle, metallic, words, 4, &count, nullptr);
    EXPECT_EQ(words[0], 0u);
}

// Each call runs while the array is built, in order. None of them may queue anything, so the final
// Start must report no events.
TEST(EngineJobs, RefusedPushesQueueNothing)
{
    EngineHarness engine(bricksBinary());
    uint32_t metallic = engine.inputIndex(24);
    int32_t one = 1;
    uint32_t badOutput = 99;
    struct Case
    {
        uint32_t result;
        uint32_t expected;
    };
    // Here 4 is not an accepted push flag, and 1 and 2 are not accepted by Start and Stop; null
    // data without the hint flag is refused.
    const Case cases[] = {
        {parvexHandlePushSetInput(engine.handle, 0, 999, InputType_Integer, &one, 1), Parvex_ErrorOutOfRange},
        {parvexHandlePushSetInput(engine.handle, 0, metallic, InputType_Float, &one, 1), Parvex_ErrorTypeMismatch},
        {parvexHandlePushSetInput(engine.handle, 0, metallic, InputType_Integer, nullptr, 1), Parvex_ErrorInvalidArgument},
        {parvexHandlePushSetInput(engine.handle, 4, metallic, InputType_Integer, &one, 1), Parvex_ErrorInvalidArgument},
        {parvexHandlePushSetInput(nullptr, 0, metallic, InputType_Integer, &one, 1), Parvex_ErrorInvalidArgument},
        {parvexHandlePushOutputs(engine.handle, 0, &badOutput, 1, 1), Parvex_ErrorOutOfRange},
        {parvexHandlePushOutputs(engine.handle, 0, nullptr, 0, 1), Parvex_ErrorInvalidArgument},
        {parvexHandleStart(engine.handle, 1), Parvex_ErrorInvalidArgument},
        {parvexHandleStop(engine.handle, 2), Parvex_ErrorInvalidArgument},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].result, cases[i].expected) << "case " << i;
    parvexHandleStart(engine.handle, 0);
    EXPECT_TRUE(engine.events.empty());
}

// One handle is switched four times, with the state read after each switch. One byte below
// PARVEX_MIN_MEMORY_BUDGET sets the flag, and exactly the minimum clears it.
TEST(EngineJobs, StateFlag8FollowsTheMemoryBudget)
{
    EngineHarness engine(bricksBinary());
    struct Case
    {
        uint64_t budget;
        uint32_t state;
    };
    const Case cases[] = {
        {0x4000, PARVEX_STATE_INSUFFICIENT_RESOURCES},
        {PARVEX_MIN_MEMORY_BUDGET - 1, PARVEX_STATE_INSUFFICIENT_RESOURCES},
        {PARVEX_MIN_MEMORY_BUDGET, 0},
        {0x20004000, 0},
    };
    for (const Case& c : cases)
    {
        ParvexHardResources_ resources{};
        resources.memoryBudget = resources.memoryBudgetMax = c.budget;
        ASSERT_EQ(parvexHandleSwitchHard(engine.handle, PARVEX_SWITCH_HARD_APPLY, &resources, nullptr, 0), 0u);
        // Preset to all ones so that a call which writes nothing does not pass as 0.
        uint32_t state = 0xFFFFFFFF;
        ASSERT_EQ(parvexHandleGetState(engine.handle, nullptr, &state), 0u);
        EXPECT_EQ(state, c.state) << c.budget;
    }
}

TEST(EngineJobs, ImagesAreLockedAndUnlockedAroundTheOutputsThatReadThem)
{
    EngineHarness engine(showcaseBinary());
    // Rows are stored in order: pixel (0, 0) red, (1, 0) green, (0, 1) blue, (1, 1) white.
    uint8_t pixels[4 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    ParvexTextureInput_ image{};
    image.texture = {pixels, 2, 2, ParvexPixelFormat_RGBA8, PARVEX_CHANNEL_ORDER_RGBA, 1, 0};
    image.level0Width = image.level0Height = 2;
    uint32_t stencil = engine.inputIndex(110);
    ASSERT_EQ(parvexHandlePushSetInput(engine.handle, 0, stencil, InputType_Image, &image, 5), 0u);
    engine.pushInts(engine.inputIndex(100), InputType_Integer2, {1, 1}, 5);

    // An output that does not read the image locks nothing.
    engine.render(engine.outputIndex(2001));
    EXPECT_EQ(engine.count(Kind::Lock), 0u);

    engine.events.clear();
    ParvexTexture_ texture = engine.render(engine.outputIndex(2003));
    // Expected are Lock, Unlock, Output and Job, so the image is released again before the output
    // is reported.
    ASSERT_EQ(engine.events.size(), 4u);
    EXPECT_EQ(engine.events[0].kind, Kind::Lock);
    EXPECT_EQ(engine.events[1].kind, Kind::Unlock);
    for (int i : {0, 1})
    {
        EXPECT_EQ(engine.events[size_t(i)].record, &image);
        EXPECT_EQ(engine.events[size_t(i)].index, stencil);
        // The lock events carry the user value of the output job (1, from render), not the 5 given
        // with the image push.
        EXPECT_EQ(engine.events[size_t(i)].user, 1u); // the output job's user value
    }
    EXPECT_EQ(pixelAt(texture, 1, 0), (std::vector<uint8_t>{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(texture, 0, 1), (std::vector<uint8_t>{0, 0, 255, 255}));
}

// Rendering the image-reading output with no image, and again after a null push removed the image,
// fires no lock callbacks. Both textures hold the same fallback pixel.
TEST(EngineJobs, AnAbsentImageIsNeitherLockedNorUnlockedAndGivesTheFallback)
{
    EngineHarness engine(showcaseBinary());
    engine.pushInts(engine.inputIndex(100), InputType_Integer2, {1, 1});
    uint32_t stencil = engine.inputIndex(110), output = engine.outputIndex(2003);
    // Never pushed, then an image pushed and taken away again with a null record.
    ParvexTexture_ neverPushed = engine.render(output);
    uint8_t pixels[4] = {9, 9, 9, 9};
    ParvexTextureInput_ image{};
    image.texture = {pixels, 1, 1, ParvexPixelFormat_RGBA8, PARVEX_CHANNEL_ORDER_RGBA, 1, 0};
    parvexHandlePushSetInput(engine.handle, 0, stencil, InputType_Image, &image, 1);
    parvexHandlePushSetInput(engine.handle, 0, stencil, InputType_Image, nullptr, 1);
    ParvexTexture_ removed = engine.render(output);
    EXPECT_EQ(engine.count(Kind::Lock), 0u);
    EXPECT_EQ(engine.count(Kind::Unlock), 0u);
    for (const ParvexTexture_& texture : {neverPushed, removed})
        EXPECT_EQ(pixelAt(texture, 1, 1), (std::vector<uint8_t>{128, 128, 128, 255})); // the recipe's fallback
}

// The first link only finds the uid that the second state's copy of output 2003 was renamed to.
// The binary is then linked by hand so that one extra output, built from both stencil outputs, can
// be created.
TEST(EngineJobs, TwoImagesAreNeverLockedAtOnce)
{
    // Two graph states give two stencil inputs; a derived output reads both.
    LinkResult linked = linkAll(openArchive(readFile(samplePath("showcase.pvxar"))).assembly, {kState, kState + 1});
    // Stays 2003 if no rename was reported.
    uint32_t secondStencil = 2003;
    for (const Collision& c : linked.collisions)
        if (c.type == ParvexLinkerCollision_Output && c.previous == 2003)
            secondStencil = c.next;
    ParvexLinkerContext_* context = nullptr;
    ParvexLinkerHandle_* handle = nullptr;
    parvexLinkerContextInit(&context, PARVEX_LINKER_API_VERSION, 2);
    parvexLinkerHandleInit(&handle, context);
    std::vector<uint8_t> assembly = openArchive(readFile(samplePath("showcase.pvxar"))).assembly;
    parvexLinkerHandleSelectOutputs(handle, ParvexLinkerSelect_NewSession, 0);
    for (uint32_t state : {kState, kState + 1})
    {
        ParvexLinkerAssembly_ record{0, 0, assembly.data(), assembly.size(), state, 0};
        parvexLinkerHandlePushAssemblyEx(handle, &record);
    }
    ParvexLinkerOutputOptions_ options{};
    options.format = ParvexPixelFormat_RGBA8;
    options.derivedParam2 = options.derivedParam3 = -1;
    options.remap = 1;
    options.levels = 1;
    options.components[0] = {2003, 0, 0, 1};
    options.components[1] = {secondStencil, 1, 0, 1};
    options.components[2] = {0, 0, 0, 1};
    options.components[3] = {0, 0, 1, 1};
    uint32_t uid = 2003;
    // The uid is passed in and out; the created output is then rendered as output index 0.
    ASSERT_EQ(parvexLinkerHandleCreateOutputEx(handle, &uid, &options), 0u);
    const void* data = nullptr;
    uint64_t size = 0;
    parvexLinkerHandleLink(handle, &data, &size);
    std::vector<uint8_t> binary(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    parvexLinkerHandleRelease(handle);
    parvexLinkerContextRelease(context);

    EngineHarness engine(binary);
    uint8_t red[4] = {200, 0, 0, 255}, green[4] = {0, 100, 0, 255};
    ParvexTextureInput_ first{}, second{};
    first.texture = {red, 1, 1, ParvexPixelFormat_RGBA8, PARVEX_CHANNEL_ORDER_RGBA, 1, 0};
    second.texture = {green, 1, 1, ParvexPixelFormat_RGBA8, PARVEX_CHANNEL_ORDER_RGBA, 1, 0};
    parvexHandlePushSetInput(engine.handle, 0, engine.inputIndex(110, kState), InputType_Image, &first, 1);
    parvexHandlePushSetInput(engine.handle, 0, engine.inputIndex(110, kState + 1), InputType_Image, &second, 1);
    // A throwaway Start applies the queued pushes; the events are then cleared so only the
    // render's events are counted.
    engine.pushInts(engine.inputIndex(100, kState), InputType_Integer2, {0, 0});
    parvexHandleStart(engine.handle, 0);
    engine.events.clear();

    ParvexTexture_ texture = engine.render(0);
    std::vector<Kind> locks;
    for (const Event& event : engine.events)
        if (event.kind == Kind::Lock || event.kind == Kind::Unlock)
            locks.push_back(event.kind);
    // Locks strictly alternate, so each image is unlocked before the next is locked. The pixel
    // takes 200 from the first image and 100 from the second.
    EXPECT_EQ(locks, (std::vector<Kind>{Kind::Lock, Kind::Unlock, Kind::Lock, Kind::Unlock}));
    EXPECT_EQ(pixelAt(texture, 0, 0), (std::vector<uint8_t>{200, 100, 0, 255}));
}

TEST(EngineJobs, TexturesOutliveTheirHandleAndContextAndUntakenOnesAreFreed)
{
    ParvexTexture_ kept{};
    {
        EngineHarness engine(bricksBinary());
        useTinyTextures(engine);
        uint32_t output = engine.outputIndex(1005);
        engine.pushInts(engine.inputIndex(24), InputType_Integer, {1});

        // A texture the output callback does not take is freed by the engine.
        engine.takeTextures = false;
        parvexHandlePushOutputs(engine.handle, 0, &output, 1, 1);
        parvexHandleStart(engine.handle, 0);
        EXPECT_EQ(engine.count(Kind::Output), 1u);
        int64_t live = -1;
        pvxtestLiveTextureCount(engine.context, &live);
        EXPECT_EQ(live, 0);

        engine.takeTextures = true;
        kept = engine.render(output);
        pvxtestLiveTextureCount(engine.context, &live);
        EXPECT_EQ(live, 1);
        // Emptying the map stops the destructor from releasing the kept texture.
        engine.textures.clear(); // the test keeps the texture past the harness
    }
    // Handle and context are released; the pixels are still there and any context frees them.
    EXPECT_EQ(pixelAt(kept, 1, 1), std::vector<uint8_t>{255});
    ParvexContext_* other = nullptr;
    // A fresh context, not the one that made the texture, is enough to release it.
    ASSERT_EQ(parvexContextInitImpl(&other, nullptr, PARVEX_ENGINE_INTERFACE_VERSION, 0), 0u);
    EXPECT_EQ(parvexContextTextureRelease(other, &kept), 0u);

    // Memory the engine did not allocate is refused.
    std::vector<uint8_t> foreign(256, 0);
    // Points 128 bytes into a vector's buffer, memory the engine never handed out.
    ParvexTexture_ fake{foreign.data() + 128, 1, 1, 0, PARVEX_CHANNEL_ORDER_RGBA, 1, 0};
    EXPECT_EQ(parvexContextTextureRelease(other, &fake), uint32_t(Parvex_ErrorInvalidArgument));
    EXPECT_EQ(parvexContextTextureRelease(other, nullptr), uint32_t(Parvex_ErrorInvalidArgument));
    parvexContextRelease(other);
}

TEST(EngineJobs, ContextsRefuseOtherInterfacesAndPlatforms)
{
    // Preset to a non-null value to show that a failed init writes null.
    ParvexContext_* context = reinterpret_cast<ParvexContext_*>(1);
    EXPECT_EQ(parvexContextInitImpl(&context, nullptr, 0x10003, 0), uint32_t(Parvex_ErrorVersion));
    EXPECT_EQ(context, nullptr);
    EXPECT_EQ(parvexContextInitImpl(&context, nullptr, PARVEX_ENGINE_INTERFACE_VERSION, 1), uint32_t(Parvex_ErrorVersion));
    ASSERT_EQ(parvexContextInitImpl(&context, nullptr, PARVEX_ENGINE_INTERFACE_VERSION, 0), 0u);
    // Callback id 12 is outside the accepted range.
    EXPECT_EQ(parvexContextSetCallback(context, 12, nullptr), uint32_t(Parvex_ErrorOutOfRange));
    ParvexHandle_* handle = reinterpret_cast<ParvexHandle_*>(1);
    std::vector<uint8_t> garbage = {1, 2, 3, 4};
    EXPECT_EQ(parvexHandleInit(&handle, context, garbage.data(), garbage.size(), nullptr), uint32_t(Parvex_ErrorBadBinary));
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(parvexHandleGetParentContext(nullptr), nullptr);
    parvexContextRelease(context);
}

// ---- Test hooks that framework tests rely on ----------------------------------------------------

TEST(EngineTestHooks, AnArmedHandleInitFailureFailsOneCallOfThatLibraryOnly)
{
    ParvexContext_* context = nullptr;
    ASSERT_EQ(parvexContextInitImpl(&context, nullptr, PARVEX_ENGINE_INTERFACE_VERSION, 0), 0u);
    const std::vector<uint8_t>& binary = bricksBinary();
    ParvexHandle_* handle = reinterpret_cast<ParvexHandle_*>(1);

    // An armed failure makes the next handleInit return the armed code and write a null handle;
    // the call after that succeeds again.
    ASSERT_EQ(pvxtestFailNextHandleInit(Parvex_ErrorOutOfMemory), 0u);
    EXPECT_EQ(parvexHandleInit(&handle, context, binary.data(), binary.size(), nullptr), uint32_t(Parvex_ErrorOutOfMemory));
    EXPECT_EQ(handle, nullptr);
    ASSERT_EQ(parvexHandleInit(&handle, context, binary.data(), binary.size(), nullptr), 0u);
    EXPECT_NE(handle, nullptr);
    parvexHandleRelease(handle);

    // 0 disarms a failure no call has taken.
    pvxtestFailNextHandleInit(Parvex_ErrorBadBinary);
    pvxtestFailNextHandleInit(0);
    ASSERT_EQ(parvexHandleInit(&handle, context, binary.data(), binary.size(), nullptr), 0u);
    parvexHandleRelease(handle);

    // Each library keeps its own hooks: arming the GPU build leaves the CPU build alone.
    void* gpu = dlopen(PARVEX_GPU_ENGINE_PATH, RTLD_NOW);
    ASSERT_NE(gpu, nullptr) << dlerror();
    EngineApi api{};
    ASSERT_TRUE(loadEngine(gpu, api));
    auto failGpu = reinterpret_cast<decltype(&pvxtestFailNextHandleInit)>(dlsym(gpu, "pvxtestFailNextHandleInit"));
    ASSERT_NE(failGpu, nullptr);
    failGpu(Parvex_ErrorBadBinary);
    // The CPU build ignores the failure armed in the GPU build, while the GPU build's next init
    // returns the armed code.
    ASSERT_EQ(parvexHandleInit(&handle, context, binary.data(), binary.size(), nullptr), 0u);
    parvexHandleRelease(handle);
    ParvexContext_* gpuContext = nullptr;
    ASSERT_EQ(api.contextInit(&gpuContext, nullptr, PARVEX_ENGINE_INTERFACE_VERSION, 0), 0u);
    EXPECT_EQ(api.handleInit(&handle, gpuContext, binary.data(), binary.size(), nullptr), uint32_t(Parvex_ErrorBadBinary));
    api.contextRelease(gpuContext);
    dlclose(gpu);
    parvexContextRelease(context);
}

// The latch holds the Start running on another thread just before its first output is computed.
// While held, the output is not yet reported and a Stop is accepted. After release, that output
// finishes, Start returns ErrorStopped without the Job callback, and the next Start runs the
// second output and then the job.
TEST(EngineTestHooks, TheLatchHoldsStartBeforeAnOutputAndAStopMeanwhileEndsItAfterThatOutput)
{
    EngineHarness engine(bricksBinary());
    useTinyTextures(engine);
    uint32_t outputs[2] = {engine.outputIndex(1003), engine.outputIndex(1001)};
    ASSERT_EQ(parvexHandlePushOutputs(engine.handle, 0, outputs, 2, 21), 0u);

    ASSERT_EQ(pvxtestLatchArm(), 0u);
    uint32_t started = 0xFFFFFFFF;
    std::thread renderThread([&] { started = parvexHandleStart(engine.handle, 0); });
    ParvexHandle_* held = nullptr;
    uint32_t heldOutput = 0xFFFFFFFF;
    // Waits up to 10000 for the hold and reports the held handle and output index.
    uint32_t waited = pvxtestLatchWait(10000, &held, &heldOutput);
    // Nothing of the held output has been computed or reported yet.
    size_t eventsWhileHeld = engine.events.size();
    // A held Start takes other calls: here the stop the framework makes when it cancels.
    EXPECT_EQ(parvexHandleStop(engine.handle, PARVEX_STOP_AFTER_JOB), 0u);
    EXPECT_EQ(pvxtestLatchRelease(), 0u);
    renderThread.join();

    ASSERT_EQ(waited, 0u);
    EXPECT_EQ(held, engine.handle);
    EXPECT_EQ(heldOutput, outputs[0]);
    EXPECT_EQ(eventsWhileHeld, 0u);
    // The held output was finished, then Start ended; the job's second output waits.
    EXPECT_EQ(started, uint32_t(Parvex_ErrorStopped));
    EXPECT_EQ(kindsAndUsers(engine.events), (std::vector<std::pair<Kind, uintptr_t>>{{Kind::Output, 21}}));
    EXPECT_EQ(parvexHandleStart(engine.handle, 0), uint32_t(Parvex_Success));
    EXPECT_EQ(kindsAndUsers(engine.events),
              (std::vector<std::pair<Kind, uintptr_t>>{{Kind::Output, 21}, {Kind::Output, 21}, {Kind::Job, 21}}));
    EXPECT_EQ(engine.events[1].index, outputs[1]);

    // The latch caught one output only and is idle again.
    EXPECT_EQ(pvxtestLatchWait(10, nullptr, nullptr), uint32_t(Parvex_ErrorNotAvailable));
    EXPECT_EQ(pvxtestLatchRelease(), uint32_t(Parvex_ErrorNotAvailable));
}

// Releasing an armed latch before any Start reaches it disarms it, so a later render is not held.
TEST(EngineTestHooks, ALatchReleasedBeforeAnyStartReachesItIsDisarmed)
{
    EngineHarness engine(bricksBinary());
    useTinyTextures(engine);
    ASSERT_EQ(pvxtestLatchArm(), 0u);
    EXPECT_EQ(pvxtestLatchRelease(), 0u);
    EXPECT_NO_THROW(engine.render(engine.outputIndex(1005))); // runs through on this thread
    EXPECT_EQ(engine.count(Kind::Output), 1u);
}

// Stop, flush and stop again from inside the first Output callback. That Start ends stopped, and
// the following Start succeeds and adds nothing: the job's second output and its Job callback
// never come, and no stop is left pending.
TEST(EngineTestHooks, AStopBetweenTwoOutputsOfAFlushedJobLeavesNothingQueued)
{
    EngineHarness engine(bricksBinary());
    useTinyTextures(engine);
    uint32_t outputs[2] = {engine.outputIndex(1003), engine.outputIndex(1001)};
    parvexHandlePushOutputs(engine.handle, 0, outputs, 2, 5);
    engine.onEvent = [&](const Event& event) {
        if (event.kind == Kind::Output)
        {
            parvexHandleStop(engine.handle, PARVEX_STOP_AFTER_JOB);
            parvexHandleFlush(engine.handle);
            parvexHandleStop(engine.handle, PARVEX_STOP_AFTER_JOB);
        }
    };
    EXPECT_EQ(parvexHandleStart(engine.handle, 0), uint32_t(Parvex_ErrorStopped));
    engine.onEvent = nullptr;
    EXPECT_EQ(parvexHandleStart(engine.handle, 0), uint32_t(Parvex_Success));
    EXPECT_EQ(kindsAndUsers(engine.events), (std::vector<std::pair<Kind, uintptr_t>>{{Kind::Output, 5}}));
}

namespace {

struct EvictCall
{
    ParvexHandle_* handle;
    uint32_t flags, itemUid;
    void* buffer;
    uint64_t size;
    size_t eventsBefore; // harness events recorded before the call
};
// Module-level state, because the evict callback receives only the handle. gEvictHarness lets it
// record how many harness events existed at the moment of the call.
std::vector<EvictCall> gEvictCalls;
const EngineHarness* gEvictHarness = nullptr;

void onEvict(ParvexHandle_* handle, uint32_t flags, uint32_t itemUid, void* buffer, uint64_t size)
{
    gEvictCalls.push_back({handle, flags, itemUid, buffer, size, gEvictHarness ? gEvictHarness->events.size() : 0});
}

} // namespace

// With no evict callback set, a direct call answers NotAvailable and an armed request is used up
// silently. Once a callback is set, an armed request is delivered to exactly one later output,
// before that output produces any event, and a direct call delivers at once.
TEST(EngineTestHooks, TheEngineCallsTheCacheEvictCallbackWhenATestAsks)
{
    EngineHarness engine(bricksBinary());
    useTinyTextures(engine);
    gEvictCalls.clear();
    gEvictHarness = &engine;
    uint8_t buffer[16] = {};

    // Without callback 11 nothing is called; an armed request is taken by the next output.
    EXPECT_EQ(pvxtestCallCacheEvict(engine.handle, 1, 2, buffer, 16), uint32_t(Parvex_ErrorNotAvailable));
    EXPECT_EQ(pvxtestCallCacheEvict(nullptr, 1, 2, buffer, 16), uint32_t(Parvex_ErrorInvalidArgument));
    pvxtestArmCacheEvict(3, 4, buffer, 16);
    engine.render(engine.outputIndex(1005));
    EXPECT_TRUE(gEvictCalls.empty());

    parvexContextSetCallback(engine.context, ParvexCallback_CacheEvict, reinterpret_cast<ParvexCallbackFn>(&onEvict));
    // Cleared so eventsBefore 0 means the call came before this render's events.
    engine.events.clear();
    ASSERT_EQ(pvxtestArmCacheEvict(5, 0x1234, buffer, sizeof buffer), 0u);
    engine.render(engine.outputIndex(1005));
    engine.render(engine.outputIndex(1005)); // taken by one output only
    ASSERT_EQ(gEvictCalls.size(), 1u);
    EXPECT_EQ(gEvictCalls[0].handle, engine.handle);
    EXPECT_EQ(gEvictCalls[0].flags, 5u);
    EXPECT_EQ(gEvictCalls[0].itemUid, 0x1234u);
    EXPECT_EQ(gEvictCalls[0].buffer, buffer);
    EXPECT_EQ(gEvictCalls[0].size, sizeof buffer);
    EXPECT_EQ(gEvictCalls[0].eventsBefore, 0u); // before the output was computed and reported

    // Null buffer and size 0 are accepted, and the callback runs within the call.
    ASSERT_EQ(pvxtestCallCacheEvict(engine.handle, 6, 9, nullptr, 0), 0u);
    ASSERT_EQ(gEvictCalls.size(), 2u);
    EXPECT_EQ(gEvictCalls[1].flags, 6u);
    EXPECT_EQ(gEvictCalls[1].itemUid, 9u);
    // Reset so later tests' callbacks do not read a destroyed harness.
    gEvictHarness = nullptr;
}

// Two renders leave two live textures, which the test now owns. After the first is released, a
// second release of it and three pointers the engine never handed out are each refused and leave
// the live count at 1. The other texture stays readable and can be released exactly once.
TEST(EngineJobs, ASecondReleaseOrAForeignPointerIsRefusedAndFreesNothing)
{
    EngineHarness engine(bricksBinary());
    useTinyTextures(engine);
    uint32_t output = engine.outputIndex(1005);
    ParvexTexture_ first = engine.render(output);
    ParvexTexture_ second = engine.render(output);
    engine.textures.clear(); // released here instead of by the harness
    int64_t live = -1;
    pvxtestLiveTextureCount(engine.context, &live);
    ASSERT_EQ(live, 2);

    ASSERT_EQ(parvexContextTextureRelease(engine.context, &first), 0u);
    // The heap block right at the start of a vector: nothing in front of it may be read.
    std::vector<uint8_t> foreign(64, 0xAB);
    ParvexTexture_ atHeapStart{foreign.data(), 1, 1, 0, PARVEX_CHANNEL_ORDER_RGBA, 1, 0};
    ParvexTexture_ insideLive = second;
    // One byte past the start of a live allocation, so it is not a block start.
    insideLive.pixels = static_cast<uint8_t*>(second.pixels) + 1;
    ParvexTexture_ noPixels = second;
    noPixels.pixels = nullptr;
    for (const ParvexTexture_* refused : {&first, &atHeapStart, &insideLive, &noPixels})
        EXPECT_EQ(parvexContextTextureRelease(engine.context, refused), uint32_t(Parvex_ErrorInvalidArgument));
    pvxtestLiveTextureCount(engine.context, &live);
    EXPECT_EQ(live, 1);
    // The refusals freed nothing: the other texture is intact and released once.
    EXPECT_EQ(pixelAt(second, 1, 1), std::vector<uint8_t>{0});
    // A null context is refused even for a valid texture.
    EXPECT_EQ(parvexContextTextureRelease(nullptr, &second), uint32_t(Parvex_ErrorInvalidArgument));
    EXPECT_EQ(parvexContextTextureRelease(engine.context, &second), 0u);
    EXPECT_EQ(parvexContextTextureRelease(engine.context, &second), uint32_t(Parvex_ErrorInvalidArgument));
    pvxtestLiveTextureCount(engine.context, &live);
    EXPECT_EQ(live, 0);
}
