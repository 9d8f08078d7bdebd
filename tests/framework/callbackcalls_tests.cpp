// What a render callback may call, and what it may not (see rendercallbacks.h). A callback never
// waits for a render loop: the calls that would (a flush, a synchronous run, an engine switch, a
// renderer's destruction) are refused at once, on every renderer. A callback may push and launch
// asynchronous runs on any renderer, also while the caller's thread does the same, and a callback
// that stalls holds up no other renderer. Run under ThreadSanitizer and AddressSanitizer as CI
// does; gates, not sleeps, place each event. Not on the fixtures' counting allocator: its lock would
// order every allocation of the threads and hide a race.

#include "renderfixture.h"
#include "gate.h"
#include "smallinstances.h"
#include "watchdog.h"

#include <parvex/framework/renderer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Parvora;
using ParvoraTest::Gate;
using ParvoraTest::numeric;
using ParvoraTest::RecordingCallbacks;
using ParvoraTest::Watchdog;
using ParvoraTest::ActingCallbacks;

class CallbackCalls : public ParvoraTest::SmallInstances
{
};

// A callback of one renderer stalls, on a gate the test opens later or on a lock held by the thread
// that then runs another renderer synchronously: the other renderer's run completes meanwhile.
TEST_F(CallbackCalls, OfOneRendererHoldUpNoOtherRenderer)
{
    for (const bool onALockOfTheCaller : {false, true})
    {
        SCOPED_TRACE(onALockOfTheCaller ? "the callback waits for a lock the caller holds" : "the callback waits at a gate");
        shared_ptr<GraphInstance> stalled = instance();
        shared_ptr<GraphInstance> unrelated = instance();
        Gate entered;
        Gate release;
        std::mutex callersLock;
        ActingCallbacks stalling;
        stalling.mAction = [&] {
            entered.open();
            if (onALockOfTheCaller)
            {
                std::lock_guard<std::mutex> lock(callersLock);
            }
            else
            {
                release.wait();
            }
        };
        RecordingCallbacks unrelatedRecorder;
        Watchdog watchdog("a renderer's run while another renderer's callback stalls");
        Renderer first;
        first.setRenderCallbacks(&stalling);
        Renderer second;
        second.setRenderCallbacks(&unrelatedRecorder);
        {
            std::unique_lock<std::mutex> held(callersLock);
            first.push(*stalled);
            first.run(Renderer::Run_Asynchronous, 0);
            entered.wait();
            second.push(*unrelated);
            EXPECT_NE(second.run(0, 0), 0u);
            expectEveryOutputOnce(unrelatedRecorder, *unrelated, "the unrelated renderer");
            EXPECT_FALSE(stalling.mReturned.load()) << "the other renderer's run ended while the callback waited";
        }
        release.open();
        first.flush();
        expectEveryOutputOnce(stalling, *stalled, "the stalled renderer");
    }
}

// Inside a callback, the calls that wait for a render loop are refused at once with an exception
// naming the call, on the callback's own renderer and on any other: the other's loop may be
// waiting, through its own callbacks, for this one. Both renderers go on, and the callback may
// still push and launch an asynchronous run on either.
TEST_F(CallbackCalls, ThatWaitForARenderLoopAreRefusedOnEveryRenderer)
{
    struct Case
    {
        const char* name;
        std::function<void(Renderer&)> call;
    };
    const Case cases[] = {
        {"Renderer::flush", [](Renderer& renderer) { renderer.flush(); }},
        {"Renderer::run without Run_Asynchronous", [](Renderer& renderer) { renderer.run(0, 0); }},
        {"Renderer::switchEngineLibrary", [](Renderer& renderer) { renderer.switchEngineLibrary(nullptr); }},
    };
    for (const bool onItsOwnRenderer : {true, false})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(onItsOwnRenderer ? "on the callback's own renderer" : "on another renderer");
            SCOPED_TRACE(c.name);
            shared_ptr<GraphInstance> graph = instance();
            shared_ptr<GraphInstance> pushedInside = instance();
            std::string refusal;
            unsigned int launchedInside = 0;
            ActingCallbacks callbacks;
            RecordingCallbacks otherRecorder;
            Watchdog watchdog(c.name);
            Renderer other;
            other.setRenderCallbacks(&otherRecorder);
            Renderer renderer;
            Renderer& called = onItsOwnRenderer ? renderer : other;
            callbacks.mAction = [&] {
                try
                {
                    c.call(called);
                }
                catch (const std::logic_error& error)
                {
                    refusal = error.what();
                }
                called.push(*pushedInside);
                launchedInside = called.run(Renderer::Run_Asynchronous, 0);
            };
            renderer.setRenderCallbacks(&callbacks);
            renderer.push(*graph);
            renderer.run(0, 0);
            renderer.flush();
            other.flush();
            EXPECT_NE(refusal.find(c.name), std::string::npos) << refusal;
            EXPECT_NE(refusal.find("inside a render callback"), std::string::npos) << refusal;
            EXPECT_NE(launchedInside, 0u);
            expectEveryOutputOnce(callbacks, *graph, "the instance pushed by the caller");
            expectEveryOutputOnce(onItsOwnRenderer ? callbacks : otherRecorder, *pushedInside,
                                  "the instance pushed inside the callback");
        }
}

// A renderer destroyed inside a callback, its own or another renderer's, cannot wait for its loop
// to end: the process stops with a message that says why, instead of hanging.
TEST_F(CallbackCalls, DestroyingARendererStopsTheProcessWithAReason)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool itsOwnRenderer : {true, false})
    {
        SCOPED_TRACE(itsOwnRenderer ? "the callback's own renderer" : "another renderer");
        EXPECT_DEATH(
            {
                shared_ptr<GraphInstance> graph = instance();
                std::unique_ptr<Renderer> other(new Renderer());
                std::unique_ptr<Renderer> renderer(new Renderer());
                std::unique_ptr<Renderer>& destroyed = itsOwnRenderer ? renderer : other;
                ActingCallbacks callbacks;
                callbacks.mAction = [&] { destroyed.reset(); };
                renderer->setRenderCallbacks(&callbacks);
                renderer->push(*graph);
                renderer->run(Renderer::Run_Asynchronous, 0);
                callbacks.mActionReturned.wait();
            },
            "the renderer's destruction was called from inside a render callback");
    }
}

// Callbacks that push another instance and launch a run while the caller's thread pushes and
// launches runs on the same renderer: every output of every instance is computed once, and no run
// fails (the sanitizer builds find a race or a use after free).
TEST_F(CallbackCalls, PushAndRunWhileTheCallerDoes)
{
    constexpr int kRuns = 40;
    std::vector<shared_ptr<GraphInstance>> byCaller;
    std::vector<shared_ptr<GraphInstance>> byCallbacks;
    for (int i = 0; i < kRuns; ++i)
    {
        byCaller.push_back(instance());
        byCallbacks.push_back(instance());
    }
    struct Launching : RecordingCallbacks
    {
        void outputComputed(unsigned int runUid, unsigned long userData, const GraphInstance* graph,
                            OutputInstance* output) override
        {
            RecordingCallbacks::outputComputed(runUid, userData, graph, output);
            const int n = mNext.fetch_add(1);
            if (n >= int(mInstances->size()))
                return;
            mRenderer->push(*(*mInstances)[std::size_t(n)]);
            if (mRenderer->run(Renderer::Run_Asynchronous, 0) != 0)
                mLaunched.fetch_add(1);
        }

        Renderer* mRenderer = nullptr;
        const std::vector<shared_ptr<GraphInstance>>* mInstances = nullptr;
        std::atomic<int> mNext{0};
        std::atomic<int> mLaunched{0};
    } callbacks;
    Watchdog watchdog("runs launched by the caller and by callbacks at once");
    Renderer renderer;
    callbacks.mRenderer = &renderer;
    callbacks.mInstances = &byCallbacks;
    renderer.setRenderCallbacks(&callbacks);
    for (const shared_ptr<GraphInstance>& graph : byCaller)
    {
        renderer.push(*graph);
        renderer.run(Renderer::Run_Asynchronous, 0);
    }
    renderer.flush();
    EXPECT_GT(callbacks.mLaunched.load(), 0);
    EXPECT_TRUE(callbacks.failedRuns().empty());
    for (const std::vector<shared_ptr<GraphInstance>>* group : {&byCaller, &byCallbacks})
        for (const shared_ptr<GraphInstance>& graph : *group)
            expectEveryOutputOnce(callbacks, *graph, group == &byCaller ? "pushed by the caller" : "pushed by a callback");
}


// Records every output; when told to, runs the render loop on a thread of the integration's own, a
// new one at each launch.
class HostThreads : public RecordingCallbacks
{
public:
    explicit HostThreads(bool runsLoops) : mRunsLoops(runsLoops) {}
    ~HostThreads() override { join(); }

    bool runRenderProcess(void (*renderLoop)(void*), void* argument) override
    {
        if (!mRunsLoops)
            return false;
        std::lock_guard<std::mutex> lock(mThreadsMutex);
        mThreads.emplace_back(renderLoop, argument);
        return true;
    }

    void join()
    {
        std::lock_guard<std::mutex> lock(mThreadsMutex);
        for (std::thread& thread : mThreads)
            thread.join();
        mThreads.clear();
    }

private:
    const bool mRunsLoops;
    std::mutex mThreadsMutex;
    std::vector<std::thread> mThreads;
};

// While another renderer's callbacks push instances of a renderer and launch asynchronous runs of
// it, the caller's thread switches that renderer's engine again and again. A switch is one step
// against launches: every output of every instance pushed is computed once, nothing hangs, and no
// run fails. With the loop on the framework's thread and on the integration's.
TEST_F(CallbackCalls, RunsLaunchedFromCallbacksWhileTheEngineIsSwitched)
{
    constexpr std::size_t kDrivers = 4;
    constexpr std::size_t kPool = 160;
    constexpr int kSwitches = 80;
    std::vector<shared_ptr<GraphInstance>> driving[kDrivers];
    std::vector<shared_ptr<GraphInstance>> launched;
    for (std::size_t i = 0; i < kPool; ++i)
    {
        driving[i % kDrivers].push_back(instance());
        launched.push_back(instance());
    }
    // Each instance the driving renderers compute launches a run of the switched renderer and the
    // next run of its own renderer, until every instance of the pool is launched.
    struct Launching : RecordingCallbacks
    {
        void outputComputed(unsigned int runUid, unsigned long userData, const GraphInstance* graph,
                            OutputInstance* output) override
        {
            RecordingCallbacks::outputComputed(runUid, userData, graph, output);
            mStarted.open();
            if (mStop->load() || output != graph->getOutputs().front().get())
                return;
            const std::size_t n = mLaunched->fetch_add(1);
            if (n < mSwitchedInstances->size())
            {
                mSwitched->push(*(*mSwitchedInstances)[n]);
                mSwitched->run(Renderer::Run_Asynchronous, 0);
            }
            const std::size_t next = mDriven.fetch_add(1);
            if (next < mDrivingInstances->size())
            {
                mDriver->push(*(*mDrivingInstances)[next]);
                mDriver->run(Renderer::Run_Asynchronous, 0);
            }
        }

        Renderer* mDriver = nullptr;
        Renderer* mSwitched = nullptr;
        const std::vector<shared_ptr<GraphInstance>>* mDrivingInstances = nullptr;
        const std::vector<shared_ptr<GraphInstance>>* mSwitchedInstances = nullptr;
        std::atomic<std::size_t>* mLaunched = nullptr;
        std::atomic<std::size_t> mDriven{0};
        std::atomic<bool>* mStop = nullptr;
        Gate mStarted;
    };
    for (const bool onHostThreads : {false, true})
    {
        SCOPED_TRACE(onHostThreads ? "the loop on the integration's threads" : "the loop on the framework's thread");
        for (const std::vector<shared_ptr<GraphInstance>>& group : driving)
            for (const shared_ptr<GraphInstance>& graph : group)
                for (const OutputInstancePtr& output : graph->getOutputs())
                    output->flagAsDirty();
        for (const shared_ptr<GraphInstance>& graph : launched)
            for (const OutputInstancePtr& output : graph->getOutputs())
                output->flagAsDirty();
        HostThreads switchedRecorder(onHostThreads);
        std::atomic<std::size_t> launchedCount{0};
        std::atomic<bool> stop{false};
        Launching launching[kDrivers];
        {
            Watchdog watchdog("engine switches against runs launched from callbacks");
            Renderer switched;
            switched.setRenderCallbacks(&switchedRecorder);
            std::unique_ptr<Renderer> drivers[kDrivers];
            for (std::size_t d = 0; d < kDrivers; ++d)
            {
                drivers[d].reset(new Renderer());
                drivers[d]->setRenderCallbacks(&launching[d]);
                launching[d].mDriver = drivers[d].get();
                launching[d].mSwitched = &switched;
                launching[d].mDrivingInstances = &driving[d];
                launching[d].mSwitchedInstances = &launched;
                launching[d].mLaunched = &launchedCount;
                launching[d].mStop = &stop;
                launching[d].mDriven = 1;
                drivers[d]->push(*driving[d].front());
                drivers[d]->run(Renderer::Run_Asynchronous, 0);
            }
            launching[0].mStarted.wait();
            // At least kSwitches, and on until the callbacks have launched every run they will.
            for (int i = 0; i < kSwitches || launchedCount.load() < launched.size(); ++i)
                ASSERT_TRUE(switched.switchEngineLibrary(nullptr));
            stop = true;
            for (const std::unique_ptr<Renderer>& driver : drivers)
                driver->flush();
            switched.flush();
        }
        switchedRecorder.join();
        const std::size_t pushed = std::min(launchedCount.load(), launched.size());
        EXPECT_GT(pushed, 0u);
        EXPECT_TRUE(switchedRecorder.failedRuns().empty());
        for (std::size_t i = 0; i < pushed; ++i)
            expectEveryOutputOnce(switchedRecorder, *launched[i], "pushed by a callback of the other renderer");
    }
}

// A vector of instances is pushed whole into one job: a run launched on another thread at the same
// time launches all of it or none of it.
TEST_F(CallbackCalls, AVectorPushLandsInOneRun)
{
    constexpr int kVectors = 150;
    constexpr int kPerVector = 3;
    std::vector<Parvora::vector<shared_ptr<GraphInstance>>> vectors(kVectors);
    for (Parvora::vector<shared_ptr<GraphInstance>>& group : vectors)
        for (int i = 0; i < kPerVector; ++i)
            group.push_back(instance());
    RecordingCallbacks recorder;
    Watchdog watchdog("vector pushes against concurrent runs");
    Renderer renderer;
    renderer.setRenderCallbacks(&recorder);
    std::atomic<bool> pushing{true};
    std::thread runner([&] {
        while (pushing.load())
            renderer.run(Renderer::Run_Asynchronous, 0);
    });
    for (const Parvora::vector<shared_ptr<GraphInstance>>& group : vectors)
        renderer.push(group);
    pushing = false;
    runner.join();
    renderer.run(0, 0);
    renderer.flush();
    const std::vector<RecordingCallbacks::Call> calls = recorder.calls();
    for (const Parvora::vector<shared_ptr<GraphInstance>>& group : vectors)
    {
        std::set<unsigned int> runs;
        for (const RecordingCallbacks::Call& call : calls)
            for (const shared_ptr<GraphInstance>& graph : group)
                if (call.graph == graph.get())
                    runs.insert(call.runUid);
        EXPECT_EQ(runs.size(), 1u) << "one vector's instances were computed by several runs";
        for (const shared_ptr<GraphInstance>& graph : group)
            expectEveryOutputOnce(recorder, *graph, "pushed in a vector");
    }
}

} // namespace
