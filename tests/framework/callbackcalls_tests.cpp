// What a render callback may call, and what it may not. Renderers wait for nothing of each other:
// a callback may run, flush, switch or destroy another renderer, and a callback that stalls holds
// up no other renderer. A callback may push and launch asynchronous runs on its own renderer while
// the caller's thread does the same. The calls that would wait for the callback's own render loop
// are refused at once. Run under ThreadSanitizer and AddressSanitizer as CI does; gates, not
// sleeps, place each event. Not on the fixtures' counting allocator: its lock would order every
// allocation of the threads and hide a race.

#include "renderfixture.h"
#include "watchdog.h"

#include <parvex/framework/renderer.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using namespace Parvora;
using ParvoraTest::numeric;
using ParvoraTest::RecordingCallbacks;
using ParvoraTest::Watchdog;

// A door one thread waits at until another opens it.
class Gate
{
public:
    void open()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mOpen = true;
        }
        mChanged.notify_all();
    }

    void wait()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait(lock, [this] { return mOpen; });
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mOpen = false;
};

// Records every output like RecordingCallbacks, and runs an action inside the first callback.
class ActingCallbacks : public RecordingCallbacks
{
public:
    void outputComputed(unsigned int runUid, unsigned long userData, const GraphInstance* graph,
                        OutputInstance* output) override
    {
        RecordingCallbacks::outputComputed(runUid, userData, graph, output);
        if (mActed.exchange(true) || !mAction)
            return;
        mAction();
        mReturned = true;
        mActionReturned.open();
    }

    std::function<void()> mAction;
    std::atomic<bool> mActed{false};
    std::atomic<bool> mReturned{false};
    Gate mActionReturned;
};

class CallbackCalls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::vector<char> bytes = ParvoraTest::sample("bricks");
        mPackage.reset(new PackageDesc(bytes.data(), bytes.size()));
        ASSERT_TRUE(mPackage->isValid());
    }

    // A new instance of the sample's first graph, with small outputs, every one of them dirty.
    shared_ptr<GraphInstance> instance()
    {
        Parvora::vector<shared_ptr<GraphInstance>> made;
        Parvora::instantiate(made, *mPackage);
        shared_ptr<GraphInstance> graph = made.front();
        numeric<Math::Vector2<int>>(*graph, "$outputsize").setValue(Math::Vector2<int>(3, 3));
        for (const OutputInstancePtr& output : graph->getOutputs())
            output->flagAsDirty();
        return graph;
    }

    // How many times the recorder saw each output of the instance computed.
    static std::vector<int> computedOutputs(RecordingCallbacks& recorder, const GraphInstance& graph)
    {
        std::vector<int> counts(graph.getOutputs().size(), 0);
        for (const RecordingCallbacks::Call& call : recorder.calls())
            for (std::size_t j = 0; j < counts.size(); ++j)
                if (call.output == graph.getOutputs()[j].get())
                    ++counts[j];
        return counts;
    }

    static void expectEveryOutputOnce(RecordingCallbacks& recorder, const GraphInstance& graph, const char* what)
    {
        EXPECT_EQ(computedOutputs(recorder, graph), std::vector<int>(graph.getOutputs().size(), 1)) << what;
    }

    std::unique_ptr<PackageDesc> mPackage;
};

// A callback of one renderer makes each call that waits for another renderer's loop: each one
// returns, and the other renderer computes its outputs meanwhile on its own thread.
TEST_F(CallbackCalls, ThatWaitForAnotherRenderersLoopComplete)
{
    struct Case
    {
        const char* name;
        // Runs inside the first renderer's callback.
        std::function<void(std::unique_ptr<Renderer>& other, GraphInstance& otherGraph)> call;
        // The other renderer is given its instance before, and keeps it computed.
        bool computes;
    };
    const Case cases[] = {
        {"a synchronous run",
         [](std::unique_ptr<Renderer>& other, GraphInstance& graph) {
             other->push(graph);
             EXPECT_NE(other->run(0, 0), 0u);
         },
         true},
        {"a flush",
         [](std::unique_ptr<Renderer>& other, GraphInstance& graph) {
             other->push(graph);
             other->run(Renderer::Run_Asynchronous, 0);
             other->flush();
         },
         true},
        {"an engine switch",
         [](std::unique_ptr<Renderer>& other, GraphInstance& graph) {
             other->push(graph);
             other->run(Renderer::Run_Asynchronous, 0);
             EXPECT_TRUE(other->switchEngineLibrary(nullptr));
         },
         true},
        {"the renderer's destruction",
         [](std::unique_ptr<Renderer>& other, GraphInstance& graph) {
             other->push(graph);
             other->run(Renderer::Run_Asynchronous, 0);
             other.reset();
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        shared_ptr<GraphInstance> own = instance();
        shared_ptr<GraphInstance> others = instance();
        RecordingCallbacks otherRecorder;
        std::unique_ptr<Renderer> other(new Renderer());
        other->setRenderCallbacks(&otherRecorder);
        ActingCallbacks callbacks;
        callbacks.mAction = [&] { c.call(other, *others); };
        {
            Watchdog watchdog(c.name);
            Renderer renderer;
            renderer.setRenderCallbacks(&callbacks);
            renderer.push(*own);
            renderer.run(0, 0);
        }
        EXPECT_TRUE(callbacks.mActed.load());
        expectEveryOutputOnce(callbacks, *own, "the renderer whose callback made the call");
        if (c.computes)
            expectEveryOutputOnce(otherRecorder, *others, "the renderer called");
        other.reset();
    }
}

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

// Inside a callback, the calls that wait for the callback's own render loop are refused at once
// with an exception naming the call; the renderer goes on, and an asynchronous run is allowed.
TEST_F(CallbackCalls, ThatWouldWaitForTheirOwnLoopAreRefused)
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
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        shared_ptr<GraphInstance> graph = instance();
        shared_ptr<GraphInstance> pushedInside = instance();
        std::string refusal;
        unsigned int launchedInside = 0;
        ActingCallbacks callbacks;
        Watchdog watchdog(c.name);
        Renderer renderer;
        callbacks.mAction = [&] {
            try
            {
                c.call(renderer);
            }
            catch (const std::logic_error& error)
            {
                refusal = error.what();
            }
            renderer.push(*pushedInside);
            launchedInside = renderer.run(Renderer::Run_Asynchronous, 0);
        };
        renderer.setRenderCallbacks(&callbacks);
        renderer.push(*graph);
        renderer.run(0, 0);
        renderer.flush();
        EXPECT_NE(refusal.find(c.name), std::string::npos) << refusal;
        EXPECT_NE(refusal.find("inside a render callback of the same renderer"), std::string::npos) << refusal;
        EXPECT_NE(launchedInside, 0u);
        expectEveryOutputOnce(callbacks, *graph, "the instance pushed by the caller");
        expectEveryOutputOnce(callbacks, *pushedInside, "the instance pushed inside the callback");
    }
}

// A renderer destroyed inside its own callback cannot end its loop: the process stops with a
// message that says why, instead of hanging.
TEST_F(CallbackCalls, DestroyingTheirOwnRendererStopsTheProcessWithAReason)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            shared_ptr<GraphInstance> graph = instance();
            std::unique_ptr<Renderer> renderer(new Renderer());
            ActingCallbacks callbacks;
            callbacks.mAction = [&] { renderer.reset(); };
            renderer->setRenderCallbacks(&callbacks);
            renderer->push(*graph);
            renderer->run(Renderer::Run_Asynchronous, 0);
            callbacks.mActionReturned.wait();
        },
        "the renderer's destruction was called from inside a render callback of the same renderer");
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

} // namespace
