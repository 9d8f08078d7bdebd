#include "renderfixture.h"
#include "watchdog.h"

#include <parvex/framework/renderer.h>

#include "renderjob.h"
#include "rendertoken.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Asynchronous use of the renderer: cancels that must never leave the render loop spinning,
// instances and renderers destroyed while work or results are still around, failures on the
// render thread, and textures handed back by flush. The engine's test hooks (compute latch,
// failing handle creation, cache-evict callback) place each event at a known point.

namespace
{

using namespace Parvora;
using ParvoraTest::numeric;
using ParvoraTest::RecordingCallbacks;
using ParvoraTest::Watchdog;

class AsyncRender : public ParvoraTest::RenderFixture
{
protected:
    void SetUp() override
    {
        // The render cache is on, so that the engine's evict calls reach this hook; armed by
        // mFailOnEvict, it makes the render thread's allocations fail from then on.
        mCallbacks.mOnEvict = [this] {
            if (mFailOnEvict.exchange(false))
                mCallbacks.failAfter(mAllocationsAfterEvict, mCallerThread);
        };
        openSample("bricks");
        mGraphs.resize(3, nullptr);
        refill();
        makeRenderer();
        for (GraphInstance* graph : mGraphs)
            mRenderer->push(*graph);
        mRenderer->run(0, 0);
        mRecorder.clear();
    }

    void TearDown() override
    {
        // A test that failed before releasing leaves the render thread held.
        pvxtestLatchRelease();
        pvxtestFailNextHandleInit(0);
        mCallbacks.failAfter(-1);
        mRenderer.reset();
        mCallbacks.mOnEvict = nullptr;
        RenderFixture::TearDown();
    }

    static void dirtyAll(GraphInstance& graph)
    {
        for (const OutputInstancePtr& output : graph.getOutputs())
            output->flagAsDirty();
    }

    void changeRoughness(GraphInstance& graph)
    {
        auto& roughness = numeric<float>(graph, "roughness");
        roughness.setValue(roughness.getValue() + 0.0625f);
    }

    // One asynchronous run per graph (the first count ones), all pulled into the engine by one
    // pass that is held before the first run's first output. Answers the runs' uids.
    std::vector<unsigned int> launchQueued(std::size_t count)
    {
        // A graph made since the last run is linked first: a job that needs a link ends its pass.
        for (std::size_t i = 0; i < count; ++i)
            mRenderer->push(*mGraphs[i]);
        mRenderer->run(0, 0);
        mRecorder.clear();
        std::vector<unsigned int> uids;
        mRenderer->hold();
        for (std::size_t i = 0; i < count; ++i)
        {
            dirtyAll(*mGraphs[i]);
            changeRoughness(*mGraphs[i]);
            mRenderer->push(*mGraphs[i]);
            uids.push_back(mRenderer->run(0x1, i));
        }
        pvxtestLatchArm();
        mRenderer->resume();
        EXPECT_EQ(pvxtestLatchWait(30000, nullptr, nullptr), 0u) << "the runs never reached the engine";
        for (unsigned int uid : uids)
            EXPECT_EQ(jobState(uid), Details::RenderJob::Computing) << "pulled into the engine";
        return uids;
    }

    Details::RenderJob::State jobState(unsigned int uid)
    {
        for (Details::RenderJob* job : impl().mJobs)
            if (job->mUid == uid)
                return job->mState;
        return Details::RenderJob::Building;
    }

    std::map<const OutputInstance*, int> computedBy(unsigned int run)
    {
        std::map<const OutputInstance*, int> counts;
        for (const RecordingCallbacks::Call& call : mRecorder.calls())
            if (call.runUid == run)
                ++counts[call.output];
        return counts;
    }

    // Each output of the graph was reported exactly once for that run.
    void expectEachOutputOnce(unsigned int run, const GraphInstance& graph)
    {
        const std::map<const OutputInstance*, int> counts = computedBy(run);
        for (const OutputInstancePtr& output : graph.getOutputs())
        {
            auto found = counts.find(output.get());
            EXPECT_TRUE(found != counts.end() && found->second == 1) << output->mDesc.mIdentifier.c_str();
        }
    }

    // Taking what is left empties every token queue: no token kept a count that went wrong.
    void expectTokenQueuesDrain()
    {
        for (GraphInstance* graph : mGraphs)
        {
            if (graph == nullptr)
                continue;
            for (const OutputInstancePtr& output : graph->getOutputs())
            {
                while (output->grabResult())
                {
                }
                EXPECT_TRUE(output->mRenderTokens.empty()) << output->mDesc.mIdentifier.c_str();
            }
        }
    }

    // A synchronous run of every output of every live graph computes each once and leaves the
    // engine holding the instances' values.
    void expectSettled()
    {
        mRecorder.clear();
        for (GraphInstance* graph : mGraphs)
            if (graph != nullptr)
            {
                dirtyAll(*graph);
                mRenderer->push(*graph);
            }
        unsigned int uid = 0;
        {
            Watchdog watchdog("a synchronous run");
            uid = mRenderer->run(0, 0);
        }
        for (GraphInstance* graph : mGraphs)
            if (graph != nullptr)
                expectEachOutputOnce(uid, *graph);
        expectEngineMirrorsInstances();
    }

    // Makes a new instance in every position whose instance was destroyed.
    void refill()
    {
        for (GraphInstance*& graph : mGraphs)
            if (graph == nullptr)
            {
                graph = &instantiate();
                numeric<Math::Vector2<int>>(*graph, "$outputsize").setValue(Math::Vector2<int>(3, 3));
            }
    }

    // Destroys the graph instance of that position.
    void destroy(std::size_t position)
    {
        GraphInstance* graph = mGraphs[position];
        for (auto it = mInstances.begin(); it != mInstances.end(); ++it)
            if (it->get() == graph)
            {
                mInstances.erase(it);
                break;
            }
        mGraphs[position] = nullptr;
    }

    std::vector<GraphInstance*> mGraphs;
    std::atomic<bool> mFailOnEvict{false};
    long mAllocationsAfterEvict = 0;
    std::thread::id mCallerThread = std::this_thread::get_id();
};

// Destroys a doomed instance from the render thread, inside the first callback of one of its
// outputs, as an integration may.
class DestroyingCallbacks : public RecordingCallbacks
{
public:
    void outputComputed(unsigned int runUid, unsigned long userData, const GraphInstance* graph,
                        OutputInstance* output) override
    {
        RecordingCallbacks::outputComputed(runUid, userData, graph, output);
        shared_ptr<GraphInstance> doomed;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            auto found = mDoomed.find(graph);
            if (found == mDoomed.end())
                return;
            doomed = std::move(found->second);
            mDoomed.erase(found);
        }
        // Not under mMutex: the instance's destruction tells the renderer's state sets, which
        // need not run under a lock of the test's.
        doomed.reset();
        // Relaxed: the count orders nothing between the threads (see the test).
        mDestroyed.fetch_add(1, std::memory_order_relaxed);
    }

    // The callback destroys the instance (its last share) once one of its outputs is computed.
    void doom(shared_ptr<GraphInstance> instance)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const GraphInstance* key = instance.get();
        mDoomed.emplace(key, std::move(instance));
    }

    std::atomic<int> mDestroyed{0};

private:
    std::mutex mMutex;
    std::map<const GraphInstance*, shared_ptr<GraphInstance>> mDoomed;
};

TEST_F(AsyncRender, CancellingJobsTheEngineHoldsNeverHangsTheLoop)
{
    // The position of the cancelled run among three the engine holds; -1 cancels them all.
    struct Case
    {
        const char* name;
        int canceled;
    };
    const Case cases[] = {
        {"the first of three", 0},
        {"the second of three", 1},
        {"the last of three", 2},
        {"all three", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mRecorder.clear();
        const std::vector<unsigned int> uids = launchQueued(3);
        EXPECT_TRUE(c.canceled < 0 ? mRenderer->cancelAll() : mRenderer->cancel(uids[std::size_t(c.canceled)]));
        EXPECT_EQ(pvxtestLatchRelease(), 0u);
        {
            Watchdog watchdog(c.name);
            mRenderer->flush();
        }
        EXPECT_EQ(impl().mCurrentJob, nullptr);
        for (std::size_t i = 0; i < uids.size(); ++i)
        {
            const bool canceled = c.canceled < 0 || std::size_t(c.canceled) == i;
            // A cancelled run completes at most the output in progress when the first was held.
            if (!canceled)
                expectEachOutputOnce(uids[i], *mGraphs[i]);
            else
                EXPECT_LE(computedBy(uids[i]).size(), i == 0 ? 1u : 0u) << "run " << i;
            EXPECT_FALSE(mRenderer->isPending(uids[i]));
        }
        expectTokenQueuesDrain();
        expectSettled();
    }
}

TEST_F(AsyncRender, AFailedLinkAndACancelOfTheSameRunCountOnce)
{
    // The run brings a second material whose link fails while the caller cancels it: before the
    // loop reaches it, or at once, racing the failing link.
    openSample("showcase");
    mGraphs.push_back(&instantiate());
    GraphInstance& second = *mGraphs.back();
    struct Case
    {
        const char* name;
        bool waitBeforeCancel;
    };
    const Case cases[] = {
        {"cancelled while held", true},
        {"cancelled racing the link", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 8; ++round)
        {
            if (c.waitBeforeCancel)
                mRenderer->hold();
            dirtyAll(second);
            pvxtestFailNextHandleInit(Parvex_ErrorBadBinary);
            mRenderer->push(second);
            const unsigned int uid = mRenderer->run(0x1, 0);
            ASSERT_NE(uid, 0u);
            mRenderer->cancel(uid);
            {
                Watchdog watchdog(c.name);
                mRenderer->flush();
            }
            pvxtestFailNextHandleInit(0);
            EXPECT_EQ(impl().mCurrentJob, nullptr);
            EXPECT_TRUE(computedBy(uid).empty());
            for (const OutputInstancePtr& output : second.getOutputs())
                for (const auto& token : output->mRenderTokens)
                    EXPECT_LE(token->mLiveRefs.load(), token->mPushRefs.load()) << "a live count wrapped";
            expectTokenQueuesDrain();
        }
    }
    expectSettled();
}

TEST_F(AsyncRender, ADestroyedInstanceGetsNoCallback)
{
    struct Case
    {
        const char* name;
        std::size_t destroyed;
        // Held at the first run's first output when the instance goes; otherwise the instance
        // goes while the render thread computes and calls back.
        bool latched;
    };
    const Case cases[] = {
        {"the instance being computed", 0, true},
        {"an instance queued in the engine", 1, true},
        {"an instance destroyed while callbacks flow", 2, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        refill();
        mRecorder.clear();
        const GraphInstance* gone = mGraphs[c.destroyed];
        std::vector<unsigned int> uids;
        if (c.latched)
        {
            uids = launchQueued(2);
        }
        else
        {
            for (std::size_t i = 0; i < mGraphs.size(); ++i)
            {
                dirtyAll(*mGraphs[i]);
                changeRoughness(*mGraphs[i]);
                mRenderer->push(*mGraphs[i]);
                uids.push_back(mRenderer->run(0x1, i));
            }
        }
        destroy(c.destroyed);
        // Calls made before the destruction returned are fair; none may follow.
        const std::size_t before = mRecorder.calls().size();
        if (c.latched)
        {
            EXPECT_EQ(pvxtestLatchRelease(), 0u);
        }
        {
            Watchdog watchdog(c.name);
            mRenderer->flush();
        }
        const std::vector<RecordingCallbacks::Call> calls = mRecorder.calls();
        for (std::size_t i = before; i < calls.size(); ++i)
            EXPECT_NE(calls[i].graph, gone) << "a callback named the destroyed instance";
        EXPECT_EQ(impl().mCurrentJob, nullptr);
        expectTokenQueuesDrain();
    }
    refill();
    expectSettled();
}

// A callback destroys its own instance on the render thread while this thread goes on pushing
// and running others; ThreadSanitizer watches the renderer's state table. Not on the fixtures'
// counting allocator: its lock would order every allocation of both threads, and hide a race.
TEST(CallbackDestroysItsInstance, WhileTheCallerPushesAndRuns)
{
    const std::vector<char> bytes = ParvoraTest::sample("bricks");
    PackageDesc package(bytes.data(), bytes.size());
    ASSERT_TRUE(package.isValid());
    // The kept instances' larger outputs follow the doomed one's in each pass, so the render thread
    // computes them after the callback destroyed the doomed instance, while this thread goes on.
    constexpr int rounds = 30;
    Parvora::vector<shared_ptr<GraphInstance>> kept;
    Parvora::vector<shared_ptr<GraphInstance>> doomed;
    for (int i = 0; i < 3; ++i)
        instantiate(kept, package);
    for (int i = 0; i < rounds; ++i)
        instantiate(doomed, package);
    for (const shared_ptr<GraphInstance>& graph : kept)
        numeric<Math::Vector2<int>>(*graph, "$outputsize").setValue(Math::Vector2<int>(7, 7));
    for (const shared_ptr<GraphInstance>& graph : doomed)
        numeric<Math::Vector2<int>>(*graph, "$outputsize").setValue(Math::Vector2<int>(3, 3));
    std::vector<GraphInstance*> pushed;
    std::vector<std::weak_ptr<GraphInstance>> watched;
    DestroyingCallbacks destroying;
    // Nothing but the renderer orders this thread's pushes after a destruction: the callbacks take
    // no result, and every instance is doomed before the first run.
    destroying.mGrab = false;
    for (shared_ptr<GraphInstance>& instance : doomed)
    {
        pushed.push_back(instance.get());
        watched.push_back(instance);
        destroying.doom(std::move(instance));
    }
    Renderer renderer;
    renderer.setRenderCallbacks(&destroying);
    {
        Watchdog watchdog("runs while callbacks destroy their instances");
        for (int i = 0; i < rounds; ++i)
        {
            GraphInstance& other = *kept[std::size_t(i) % kept.size()];
            auto& roughness = numeric<float>(other, "roughness");
            roughness.setValue(roughness.getValue() + 0.0625f);
            renderer.push(*pushed[std::size_t(i)]);
            renderer.push(other);
            renderer.run(Renderer::Run_Asynchronous, std::size_t(i));
            // The next round pushes while the render thread, past the destruction, still computes
            // the kept outputs; the relaxed count makes no order that would hide a race.
            while (destroying.mDestroyed.load(std::memory_order_relaxed) <= i)
                std::this_thread::yield();
        }
        renderer.flush();
    }
    EXPECT_EQ(destroying.mDestroyed.load(), rounds);
    for (const std::weak_ptr<GraphInstance>& instance : watched)
        EXPECT_TRUE(instance.expired());
    EXPECT_EQ(renderer.mRendererImpl->mStates.mInstances.size(), kept.size())
        << "the destroyed instances left the table";

    // Every kept output is computed once more by a synchronous run, for the instances' values.
    destroying.clear();
    for (const shared_ptr<GraphInstance>& graph : kept)
    {
        for (const OutputInstancePtr& output : graph->getOutputs())
            output->flagAsDirty();
        renderer.push(*graph);
    }
    const unsigned int last = renderer.run(0, 0);
    std::map<const OutputInstance*, int> counts;
    for (const RecordingCallbacks::Call& call : destroying.calls())
        if (call.runUid == last)
            ++counts[call.output];
    for (const shared_ptr<GraphInstance>& graph : kept)
        for (const OutputInstancePtr& output : graph->getOutputs())
            EXPECT_EQ(counts[output.get()], 1) << output->mDesc.mIdentifier.c_str();
}

TEST_F(AsyncRender, AResultMayOutliveItsRenderer)
{
    struct Case
    {
        const char* name;
        // Another renderer is made before the result goes (it may take the old engine's place).
        bool newRenderer;
    };
    const Case cases[] = {
        {"the renderer goes first", false},
        {"another renderer follows", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        makeRenderer();
        mRecorder.mGrab = false;
        dirtyAll(*mGraphs[0]);
        mRenderer->push(*mGraphs[0]);
        mRenderer->run(0, 0);
        std::vector<RenderResultPtr> results;
        for (const OutputInstancePtr& output : mGraphs[0]->getOutputs())
            if (RenderResultPtr result = output->grabResult())
                results.push_back(std::move(result));
        ASSERT_EQ(results.size(), mGraphs[0]->getOutputs().size());
        mCallbacks.watchFree(results[0]->getTexture().pixels);
        mRenderer.reset();
        if (c.newRenderer)
        {
            makeRenderer();
            mRenderer->push(*mGraphs[1]);
            mRenderer->run(0, 0);
        }
        results.clear();
        EXPECT_NE(mCallbacks.watchedFreedOn(), std::thread::id()) << "the texture went back at once";
        if (c.newRenderer)
        {
            EXPECT_FALSE(engine().mReleasePending.load()) << "nothing was queued with another engine";
        }
        mRecorder.mGrab = true;
    }
    makeRenderer();
    expectSettled();
}

TEST_F(AsyncRender, RoomForFailedRecreatedJobsSurvivesACleanup)
{
    // A re-created job may fail on the render thread, which must not allocate to file it (memory
    // may be what failed): the room run() makes for it stays through the caller's next cleanup.
    launchQueued(1);
    dirtyAll(*mGraphs[0]);
    changeRoughness(*mGraphs[0]);
    mRenderer->push(*mGraphs[0]);
    mRenderer->run(0x5, 0);
    const std::size_t recreated = impl().mRecreatedJobs.size();
    ASSERT_GT(recreated, 0u) << "the cancel re-created the job the engine holds";
    mRenderer->run(0x1, 0);
    EXPECT_GE(impl().mFailedJobs.capacity(), recreated);
    pvxtestLatchRelease();
    {
        Watchdog watchdog("a flush after re-created jobs");
        mRenderer->flush();
    }
    expectSettled();
}

TEST_F(AsyncRender, UidsOfEnginesAndGraphStatesAreUniqueAcrossThreads)
{
    constexpr int threads = 4;
    constexpr int each = 16;
    std::vector<std::vector<std::uint32_t>> engineUids(threads), stateUids(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < each; ++i)
            {
                Details::Engine engine;
                engineUids[t].push_back(engine.mInstanceUid);
                Details::GraphState state(*mGraphs[std::size_t(t) % mGraphs.size()]);
                stateUids[t].push_back(state.mUid);
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    for (const auto* table : {&engineUids, &stateUids})
    {
        std::set<std::uint32_t> distinct;
        for (const std::vector<std::uint32_t>& uids : *table)
            distinct.insert(uids.begin(), uids.end());
        EXPECT_EQ(distinct.size(), std::size_t(threads * each));
    }
}

TEST_F(AsyncRender, AFailureOnTheRenderThreadFailsItsRunAndIsReported)
{
    struct Case
    {
        const char* name;
        // Memory fails from the run's start on; otherwise the engine's evict hook lets this many
        // render-thread allocations through (the first output's pixels) and fails the next (its
        // result).
        bool fromTheStart;
        long allowed;
    };
    const Case cases[] = {
        {"the pass cannot allocate", true, 0},
        {"a computed result cannot be stored", false, 1},
    };
    unsigned char cacheItem[16] = {};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mRecorder.clear();
        GraphInstance& graph = *mGraphs[0];
        dirtyAll(graph);
        changeRoughness(graph);
        mRenderer->push(graph);
        if (c.fromTheStart)
        {
            mCallbacks.failAfter(0, mCallerThread);
        }
        else
        {
            mAllocationsAfterEvict = c.allowed;
            mFailOnEvict = true;
            pvxtestArmCacheEvict(1u, 7u, cacheItem, sizeof(cacheItem));
        }
        unsigned int uid = 0;
        {
            Watchdog watchdog(c.name);
            uid = mRenderer->run(0, 0);
        }
        mCallbacks.failAfter(-1);
        EXPECT_FALSE(mFailOnEvict.load()) << "the evict hook ran";
        const std::vector<unsigned int> failed = mRecorder.failedRuns();
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_EQ(failed[0], uid);
        EXPECT_FALSE(mRecorder.failureReasons()[0].empty());
        EXPECT_LT(mRecorder.calls().size(), graph.getOutputs().size()) << "not every output was delivered";
        for (const OutputInstancePtr& output : graph.getOutputs())
            EXPECT_TRUE(output->mDirty) << "computed again by the next run: " << output->mDesc.mIdentifier.c_str();
        EXPECT_EQ(impl().mCurrentJob, nullptr);

        // The next run computes every output.
        mRecorder.clear();
        mRenderer->push(graph);
        const unsigned int next = mRenderer->run(0, 0);
        expectEachOutputOnce(next, graph);
        EXPECT_TRUE(mRecorder.failedRuns().empty());
        expectEngineMirrorsInstances();
    }
}

TEST_F(AsyncRender, ALinkThatRunsOutOfMemoryFailsItsRunAndLeavesTheEngineWorking)
{
    // Each run brings a new material (a link) with memory failing on the render thread after
    // that many allocations: the link is interrupted at a different point each time, or the
    // failure reaches the computation (the engine's textures, the results) instead.
    const long allowed[] = {0, 1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048};
    openSample("showcase");
    for (long count : allowed)
    {
        SCOPED_TRACE(count);
        mRecorder.clear();
        mGraphs.push_back(&instantiate());
        dirtyAll(*mGraphs.back());
        changeRoughness(*mGraphs[0]);
        mRenderer->push(*mGraphs[0]);
        mRenderer->push(*mGraphs.back());
        mCallbacks.failAfter(count, mCallerThread);
        unsigned int uid = 0;
        {
            Watchdog watchdog("a run whose link runs out of memory");
            uid = mRenderer->run(0, 0);
        }
        mCallbacks.failAfter(-1);
        // Failed and reported, or complete: never a partial run reported as done.
        const std::vector<unsigned int> failed = mRecorder.failedRuns();
        if (failed.empty())
            expectEachOutputOnce(uid, *mGraphs.back());
        for (unsigned int run : failed)
            EXPECT_EQ(run, uid);
        EXPECT_EQ(impl().mCurrentJob, nullptr);
        expectTokenQueuesDrain();
        expectSettled();
    }
}

TEST_F(AsyncRender, FlushHandsQueuedTexturesBackOnTheRenderThread)
{
    mRecorder.mGrab = false;
    dirtyAll(*mGraphs[0]);
    mRenderer->push(*mGraphs[0]);
    mRenderer->run(0, 0);
    RenderResultPtr result = mGraphs[0]->getOutputs()[0]->grabResult();
    ASSERT_TRUE(result);
    mCallbacks.watchFree(result->getTexture().pixels);
    result.reset();
    EXPECT_TRUE(engine().mReleasePending.load()) << "queued for the render thread";
    EXPECT_EQ(mCallbacks.watchedFreedOn(), std::thread::id()) << "not released by the result";
    {
        Watchdog watchdog("flush");
        mRenderer->flush();
    }
    EXPECT_FALSE(engine().mReleasePending.load());
    const std::thread::id freedOn = mCallbacks.watchedFreedOn();
    EXPECT_NE(freedOn, std::thread::id()) << "released by the flush";
    EXPECT_NE(freedOn, std::this_thread::get_id()) << "on the render thread";
}

} // namespace
