/*
 * Checks that the framework's containers, strings, shared pointers, object creation and deletion,
 * and aligned allocation take their memory from the global memory callbacks and give all of it
 * back. The FrameworkMemory tests run on a counting fixture whose counters (allocCalls, frees,
 * live, foreignFrees) and failAfter switch are read in each body and checked again in TearDown.
 * The FrameworkDefaultCallbacks tests call the process's default callbacks directly. They check
 * alignment, and they check how freed large blocks are kept for reuse while a Renderer lives: the
 * count and byte limits, the release when the last renderer goes, and AddressSanitizer poisoning.
 * A last test checks how RenderCallbacks forwards outputComputed overloads.
 */
#include "countingtest.h"

#include <parvex/framework/memory.h>
#include <parvex/framework/rendercallbacks.h>
#include <parvex/framework/renderer.h>

#include "largeblocks.h"
#include "newobject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace
{


// TearDown runs after every test body here, so each test also fails if any "framework" block is
// still outstanding or if a free reached an address the callbacks never handed out.
class FrameworkMemory : public ParvoraTest::CountingTest
{
protected:
    void TearDown() override
    {
        expectBlocksReturned("framework");
        EXPECT_EQ(mCallbacks.foreignFrees(), 0u) << "freed a block the callbacks never handed out";
    }
};

// Counts destructions through an int the test owns, so a test sees exactly when and how often an
// object died. The destructor is virtual, so destroying through a Tracked pointer also runs the
// derived part.
struct Tracked
{
    explicit Tracked(int* destroyed) : mDestroyed(destroyed) {}
    virtual ~Tracked() { ++*mDestroyed; }
    int* mDestroyed;
};

struct TrackedDerived : Tracked
{
    using Tracked::Tracked;
    // Makes a TrackedDerived block larger than a Tracked one, so destroying it through the base
    // pointer involves a block of a different size.
    char mPayload[40] = {};
};

TEST_F(FrameworkMemory, EveryKindOfFrameworkStorageGoesThroughTheCallbacksAndIsFreed)
{
    struct Case
    {
        const char* name;
        std::function<void()> use;
    };
    // Each case keeps its storage inside its own lambda, so everything is destroyed before the
    // loop checks that live() is back to zero.
    const Case cases[] = {
        {"string beyond the short buffer",
         []
         {
             // 200 characters is meant to exceed any inline short buffer, and appending the string
             // to itself grows it to 400, which forces another allocation.
             Parvora::string text(200, 'x');
             text += text;
             EXPECT_EQ(text.size(), 400u);
         }},
        {"vector growth",
         []
         {
             Parvora::vector<int> values;
             for (int i = 0; i < 1000; ++i)
                 values.push_back(i);
             EXPECT_EQ(values[999], 999);
         }},
        {"vector of strings",
         []
         {
             Parvora::vector<Parvora::string> texts(8, Parvora::string(64, 'y'));
             texts.emplace_back(100, 'z');
         }},
        {"deque",
         []
         {
             Parvora::deque<double> values;
             for (int i = 0; i < 2000; ++i)
                 values.push_front(i);
         }},
        {"map with string values",
         []
         {
             Parvora::map<int, Parvora::string> values;
             for (int i = 0; i < 50; ++i)
                 values.emplace(i, Parvora::string(40, 'm'));
         }},
        {"shared pointer object and control block",
         []
         {
             int destroyed = 0;
             // The object is created as TrackedDerived but held as Tracked; destroyed reaches 1
             // only after the second owner resets, which shows that one virtual destruction ran.
             Parvora::shared_ptr<Tracked> held(Parvora::Details::newObject<TrackedDerived>(&destroyed));
             Parvora::shared_ptr<Tracked> copy = held;
             EXPECT_EQ(held.use_count(), 2);
             held.reset();
             copy.reset();
             EXPECT_EQ(destroyed, 1);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Comparing counts before and after the case proves it really allocated; a case that
        // stayed in inline storage would fail the EXPECT_GT.
        const std::size_t before = mCallbacks.allocCalls();
        c.use();
        EXPECT_GT(mCallbacks.allocCalls(), before);
        EXPECT_EQ(mCallbacks.live(), 0u);
    }
}

TEST_F(FrameworkMemory, SharedPointerFreesObjectAndControlBlockWithTheLastOwner)
{
    int destroyed = 0;
    {
        // One block for the Tracked object and one for its control block give the two live blocks.
        Parvora::shared_ptr<Tracked> first(Parvora::Details::newObject<Tracked>(&destroyed));
        EXPECT_EQ(mCallbacks.live(), 2u) << "object and control block";
        Parvora::shared_ptr<Tracked> second(first);
        Parvora::shared_ptr<Tracked> third(std::move(second));
        EXPECT_EQ(mCallbacks.live(), 2u) << "copies and moves share the control block";
        EXPECT_TRUE(first == third);
        // first moves to a new object with its own control block while third still owns the old
        // one, so nothing is destroyed and four blocks are briefly live.
        first.reset(Parvora::Details::newObject<Tracked>(&destroyed));
        EXPECT_EQ(destroyed, 0);
        EXPECT_FALSE(first == third);
        // Dropping the old object's last owner destroys it and frees its two blocks, so live
        // returns from 4 to 2.
        third = first;
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(mCallbacks.live(), 2u);
    }
    EXPECT_EQ(destroyed, 2);
}

TEST_F(FrameworkMemory, SharedPointerFromNullRunsNoDestructor)
{
    {
        // Whatever the null-pointer constructor allocates must still be freed by the end of the
        // scope; the check after the scope compares frees with allocCalls.
        Parvora::shared_ptr<Tracked> empty(static_cast<Tracked*>(nullptr));
        EXPECT_EQ(empty.get(), nullptr);
        Parvora::shared_ptr<Tracked> defaulted;
        EXPECT_EQ(defaulted.get(), nullptr);
        EXPECT_EQ(defaulted.use_count(), 0);
    }
    EXPECT_EQ(mCallbacks.frees(), mCallbacks.allocCalls());
}

struct FirstBase
{
    virtual ~FirstBase() = default;
    std::uint64_t mFirst = 1;
};
struct SecondBase
{
    virtual ~SecondBase() = default;
    std::uint64_t mSecond = 2;
};
struct BothBases : FirstBase, SecondBase
{
};

TEST_F(FrameworkMemory, DeleteThroughSecondBaseFreesTheBlockThatWasAllocated)
{
    BothBases* object = Parvora::Details::newObject<BothBases>();
    SecondBase* second = object;
    // FirstBase comes first in BothBases, so a SecondBase pointer lies past the start of the
    // block; this guard makes sure the test really deletes through an offset pointer.
    ASSERT_NE(static_cast<void*>(second), static_cast<void*>(object));
    Parvora::deleteObject(second);
    // TearDown checks that the freed address was the allocated one.
}

struct ThrowingConstruction
{
    ThrowingConstruction() { throw std::runtime_error("refused"); }
    char mPayload[24];
};

TEST_F(FrameworkMemory, ThrowingConstructorFreesTheBlockAndTheExceptionPropagates)
{
    // The placement form with the dummy tag allocates, the constructor throws, and the matching
    // placement delete must return the block, giving one alloc and one free; newObject then adds
    // the second free.
    EXPECT_THROW((void)new (static_cast<ParvoraMallocDummy*>(nullptr), std::nothrow) ThrowingConstruction(),
                 std::runtime_error);
    EXPECT_EQ(mCallbacks.allocCalls(), 1u);
    EXPECT_EQ(mCallbacks.frees(), 1u);
    EXPECT_THROW(Parvora::Details::newObject<ThrowingConstruction>(), std::runtime_error);
    EXPECT_EQ(mCallbacks.frees(), 2u);
}

TEST_F(FrameworkMemory, NullBlockThrowsBadAllocFromTheAllocatorButNotFromAlignedMalloc)
{
    // From here on each allocation through the callbacks fails.
    mCallbacks.failAfter(0);
    // alignedMalloc reports failure as nullptr, while aligned_allocator turns the same missing
    // block into std::bad_alloc, and so do vector and string, which allocate through it.
    EXPECT_EQ(Parvora::alignedMalloc(64, 16), nullptr);

    Parvora::aligned_allocator<int, 16> allocator;
    EXPECT_THROW(allocator.allocate(4), std::bad_alloc);

    Parvora::vector<int> values;
    EXPECT_THROW(values.push_back(1), std::bad_alloc);
    // A failed push_back leaves the vector unchanged.
    EXPECT_TRUE(values.empty());

    EXPECT_THROW(Parvora::string(100, 'x'), std::bad_alloc);

    int destroyed = 0;
    // The nothrow placement form gives back nullptr and skips the constructor, so destroyed stays
    // 0.
    Tracked* object = new (static_cast<ParvoraMallocDummy*>(nullptr), std::nothrow) Tracked(&destroyed);
    EXPECT_EQ(object, nullptr) << "no construction on a missing block";
}

TEST_F(FrameworkMemory, MissingControlBlockDestroysTheObjectAndThrows)
{
    int destroyed = 0;
    // The object is allocated before failures start, so only the control block fails; the
    // shared_ptr constructor must destroy the object it was given before throwing, or TearDown
    // would see it leak.
    Tracked* object = Parvora::Details::newObject<Tracked>(&destroyed);
    mCallbacks.failAfter(0);
    EXPECT_THROW(Parvora::shared_ptr<Tracked> held(object), std::bad_alloc);
    EXPECT_EQ(destroyed, 1);
}

TEST_F(FrameworkMemory, OversizedCountThrowsWithoutAskingForMemory)
{
    Parvora::aligned_allocator<std::uint64_t, 16> allocator;
    // A count of max_size() + 1 elements is rejected before any request reaches the callbacks, so
    // allocCalls stays at zero.
    EXPECT_THROW(allocator.allocate(allocator.max_size() + 1), std::bad_alloc);
    EXPECT_EQ(mCallbacks.allocCalls(), 0u);
}

TEST(FrameworkDefaultCallbacks, AllocateAtEveryRequestedAlignmentAndFree)
{
    // This test is not in the counting fixture, so it uses the process's own default callbacks.
    Parvora::GlobalCallbacks& callbacks = *Parvora::GlobalCallbacks::mInstance;
    // Powers of two from 1 up to 4096; each block is then filled over all 24 bytes to show that it
    // is usable.
    const std::size_t alignments[] = {1, 2, 4, 8, 16, 64, 4096};
    for (std::size_t alignment : alignments)
    {
        SCOPED_TRACE(alignment);
        void* block = callbacks.memoryAlloc(24, alignment);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignment, 0u);
        std::memset(block, 0xAB, 24);
        callbacks.memoryFree(block);
    }
    // 24 is not a power of two, so the request is refused with nullptr.
    EXPECT_EQ(callbacks.memoryAlloc(16, 24), nullptr) << "not a power of two";
    Parvora::alignedFree(nullptr);
}

// Large blocks freed through the default callbacks while a renderer lives are kept and handed to
// the next allocation they fit (an output computed again lands in memory already mapped); small
// ones, blocks much larger than asked for and blocks beyond the limits are freed.
TEST(FrameworkDefaultCallbacks, FreedLargeBlocksAreReusedWithinTheLimits)
{
    using namespace Parvora::Details;
    Parvora::GlobalCallbacks& callbacks = *Parvora::GlobalCallbacks::mInstance;
    // Clears blocks kept by earlier tests, so the counts below start at zero.
    freeKeptBlocks();
    const Parvora::Renderer renderer;
    // 4 MiB, large enough to be kept; 1000 bytes below is not.
    const std::size_t large = std::size_t(4) << 20;

    void* small = callbacks.memoryAlloc(1000, 16);
    callbacks.memoryFree(small);
    EXPECT_EQ(keptBlockCount(), 0u) << "a small block is freed";

    void* block = callbacks.memoryAlloc(large, 64);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, large);
    callbacks.memoryFree(block);
    EXPECT_EQ(keptBlockCount(), 1u);
    // The lowest alignment the kept block's address does not meet (an allocator may hand out
    // large blocks on wide boundaries).
    std::size_t stricter = 128;
    // Finds the first power of two from 128 upward that does not divide the address: a
    // 4096-aligned address that is not 8192-aligned ends with stricter = 8192.
    while (reinterpret_cast<std::uintptr_t>(block) % stricter == 0)
        stricter *= 2;
    const struct
    {
        const char* name;
        std::size_t size, alignment;
        // The reuse case comes last, so the kept block is still available for the three refusals
        // before it.
        bool reused;
    } cases[] = {
        {"twice the size", 2 * large, 64, false},
        {"less than four fifths of it", large / 2, 64, false},
        {"a stricter alignment than the block has", large, stricter, false},
        {"the same size", large, 64, true},
    };
    std::vector<void*> others;
    for (const auto& c : cases)
    {
        void* again = callbacks.memoryAlloc(c.size, c.alignment);
        ASSERT_NE(again, nullptr) << c.name;
        EXPECT_EQ(again == block, c.reused) << c.name;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(again) % c.alignment, 0u) << c.name;
        if (again != block)
            others.push_back(again);
    }
    for (void* other : others)
        callbacks.memoryFree(other);
    // block goes back to the kept list here, and freeKeptBlocks then empties the list.
    callbacks.memoryFree(block);
    freeKeptBlocks();

    // Beyond the count or the bytes, the oldest go first.
    std::vector<void*> blocks;
    // Each block is 4096 bytes larger than the one before, so a request for the newest size cannot
    // be met by any older, smaller block.
    for (std::size_t i = 0; i < kKeptBlocksLimit + 2; ++i)
        blocks.push_back(callbacks.memoryAlloc(large + i * 4096, 16));
    for (void* b : blocks)
        callbacks.memoryFree(b);
    EXPECT_EQ(keptBlockCount(), kKeptBlocksLimit);
    void* newest = callbacks.memoryAlloc(large + (kKeptBlocksLimit + 1) * 4096, 16);
    EXPECT_EQ(newest, blocks.back()) << "the newest is kept";
    callbacks.memoryFree(newest);
    freeKeptBlocks();
    // Each block is just over half the byte limit, so keeping the second pushes the total past the
    // limit and the older one is freed.
    void* huge = callbacks.memoryAlloc(kKeptBytesLimit / 2 + 4096, 16);
    void* other = callbacks.memoryAlloc(kKeptBytesLimit / 2 + 4096, 16);
    callbacks.memoryFree(huge);
    callbacks.memoryFree(other);
    EXPECT_EQ(keptBlockCount(), 1u) << "two blocks over the byte limit together";
    freeKeptBlocks();
}

// Nothing stays held once the renderers are gone (the plug-in may be unloaded next): the last
// renderer's going frees the kept blocks, and blocks freed afterwards are not kept.
TEST(FrameworkDefaultCallbacks, KeptBlocksAreHandedBackWhenTheLastRendererGoes)
{
    using namespace Parvora::Details;
    freeKeptBlocks();
    const std::size_t large = std::size_t(4) << 20;
    // No renderer lives at this point, so the freed block goes straight back.
    Parvora::alignedFree(Parvora::alignedMalloc(large, 16));
    EXPECT_EQ(keptBlockCount(), 0u) << "freed while no renderer lives";

    auto first = std::make_unique<Parvora::Renderer>();
    // Each a little larger than the one before, so that none is handed out for another.
    void* blocks[3];
    // Sizes are 4, 6 and 8 MiB; 4/6 is below four fifths, so no kept block is handed out for a
    // neighbour's request.
    for (std::size_t i = 0; i < 3; ++i)
        blocks[i] = Parvora::alignedMalloc(large + i * (large / 2), 16);
    {
        const Parvora::Renderer second;
        Parvora::alignedFree(blocks[0]);
        EXPECT_EQ(keptBlockCount(), 1u);
    }
    EXPECT_EQ(keptBlockCount(), 1u) << "a renderer still lives";
    Parvora::alignedFree(blocks[1]);
    EXPECT_EQ(keptBlockCount(), 2u) << "a renderer still lives";

    // Destroying the last renderer frees everything that was kept.
    first.reset();
    EXPECT_EQ(keptBlockCount(), 0u) << "the last renderer has gone";
    Parvora::alignedFree(blocks[2]);
    EXPECT_EQ(keptBlockCount(), 0u) << "a block the integration held beyond the last renderer";
}

// A kept block handed out again is usable over all the bytes asked for, whether the whole block
// or a smaller part of it (under AddressSanitizer: unpoisoned up to the last byte asked for).
TEST(FrameworkDefaultCallbacks, AKeptBlockHandedOutAgainIsWhollyUsable)
{
    using namespace Parvora::Details;
    freeKeptBlocks();
    const Parvora::Renderer renderer;
    // Not a multiple of the sanitizer's eight-byte granule.
    const std::size_t kept = (std::size_t(4) << 20) + 13;
    // The smaller request is 4101 bytes less, far above four fifths of the kept size, so the same
    // block is returned.
    const std::size_t sizes[] = {kept, kept - 4096 - 5};
    for (std::size_t size : sizes)
    {
        SCOPED_TRACE(size);
        void* block = Parvora::alignedMalloc(kept, 16);
        Parvora::alignedFree(block);
        ASSERT_EQ(keptBlockCount(), 1u);
        auto* again = static_cast<unsigned char*>(Parvora::alignedMalloc(size, 16));
        ASSERT_EQ(again, block) << "handed out again";
        // Writing every byte asked for would trip AddressSanitizer if reuse left any of them
        // poisoned.
        std::memset(again, 0x5A, size);
        EXPECT_EQ(again[0], 0x5A);
        EXPECT_EQ(again[size - 1], 0x5A);
        Parvora::alignedFree(again);
    }
    freeKeptBlocks();
}

// Under AddressSanitizer, a read of a freed output-sized block is reported whether the block was
// kept (poisoned) or handed back to the C library; so is a read beyond the part asked for of a
// kept block handed out again.
TEST(FrameworkDefaultCallbacksDeathTest, ReadingAFreedLargeBlockIsReported)
{
    using namespace Parvora::Details;
    if (!kKeptBlocksPoisoned)
        GTEST_SKIP() << "only AddressSanitizer reports a read of freed memory";
    // The threadsafe style runs each death statement in a fresh run of the test binary, which is
    // safer when other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::size_t large = std::size_t(4) << 20;
    const struct
    {
        const char* name;
        bool rendererLives;
        const char* report;
    } cases[] = {
        {"kept while a renderer lives", true, "AddressSanitizer: use-after-poison"},
        {"freed with no renderer", false, "AddressSanitizer: heap-use-after-free"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        freeKeptBlocks();
        std::unique_ptr<Parvora::Renderer> renderer;
        if (c.rendererLives)
            renderer = std::make_unique<Parvora::Renderer>();
        // With a renderer the freed block is kept and poisoned; without one it goes back to the C
        // library. volatile keeps the read from being optimised away.
        EXPECT_DEATH(
            {
                auto* block = static_cast<volatile unsigned char*>(Parvora::alignedMalloc(large, 16));
                block[large / 2] = 1;
                Parvora::alignedFree(const_cast<unsigned char*>(block));
                (void)block[large / 2];
            },
            c.report);
    }

    freeKeptBlocks();
    const Parvora::Renderer renderer;
    // The 4 MiB + 4096 block is kept and reused for the 4 MiB request, so the byte at offset large
    // lies inside the block but past the part asked for.
    EXPECT_DEATH(
        {
            Parvora::alignedFree(Parvora::alignedMalloc(large + 4096, 16));
            auto* block = static_cast<volatile unsigned char*>(Parvora::alignedMalloc(large, 16));
            block[large - 1] = 1;
            (void)block[large];
        },
        "AddressSanitizer: use-after-poison");
    freeKeptBlocks();
}

TEST(FrameworkDefaultCallbacks, DefaultsKeepRenderCacheOffAndImagePathsEmpty)
{
    Parvora::GlobalCallbacks& callbacks = *Parvora::GlobalCallbacks::mInstance;
    EXPECT_EQ(callbacks.getEnabledMask(), 0u) << "no render-cache bit nor any other";
    alignas(8) unsigned char imageStandIn[64] = {};
    EXPECT_TRUE(callbacks.getImageFilepath(*reinterpret_cast<const Parvora::InputImage*>(imageStandIn)).empty());
}

// Overrides only the three-argument outputComputed. The using-declaration keeps the base's other
// overloads visible; otherwise the override would hide them.
class ThreeArgumentReceiver : public Parvora::RenderCallbacks
{
public:
    using Parvora::RenderCallbacks::outputComputed;
    void outputComputed(unsigned int runUid, const Parvora::GraphInstance* graph,
                        Parvora::OutputInstance* output) override
    {
        ++mCalls;
        mRunUid = runUid;
        mGraph = graph;
        mOutput = output;
    }
    int mCalls = 0;
    unsigned int mRunUid = 0;
    const Parvora::GraphInstance* mGraph = nullptr;
    Parvora::OutputInstance* mOutput = nullptr;
};

TEST(FrameworkRenderCallbacks, OverridingOnlyTheThreeArgumentOverloadReceivesEachOutputOnce)
{
    ThreeArgumentReceiver receiver;
    Parvora::RenderCallbacks& callbacks = receiver;
    // The receiver only stores these pointers and never reads through them, so the buffers just
    // supply distinct addresses to compare.
    alignas(8) unsigned char graphStandIn[8];
    alignas(8) unsigned char outputStandIn[8];
    auto* graph = reinterpret_cast<const Parvora::GraphInstance*>(graphStandIn);
    auto* output = reinterpret_cast<Parvora::OutputInstance*>(outputStandIn);

    // The call goes through the base with an extra argument; the test expects it to reach the
    // three-argument override exactly once, with runUid, graph and output unchanged and 77
    // dropped.
    callbacks.outputComputed(0x80000003u, 77ul, graph, output);

    EXPECT_EQ(receiver.mCalls, 1);
    EXPECT_EQ(receiver.mRunUid, 0x80000003u);
    EXPECT_EQ(receiver.mGraph, graph);
    EXPECT_EQ(receiver.mOutput, output);
    EXPECT_FALSE(callbacks.runRenderProcess([](void*) {}, nullptr)) << "the framework starts its own thread";
}

} // namespace
