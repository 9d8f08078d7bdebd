// Calls that wait for a render loop (a flush, a synchronous run, an engine switch, the renderer's
// end) always end, whatever the integration's runRenderProcess does: when it refuses another
// thread's launch, when it runs several renderers' loops on one thread of its own, and when it
// starts the loop and then throws (see rendercallbacks.h). Gates place each event; a watchdog turns
// a hang into a failure. Not on the fixtures' counting allocator: its lock would order every
// allocation of the threads and hide a race.

#include "gate.h"
#include "renderfixture.h"
#include "smallinstances.h"
#include "watchdog.h"

#include <parvex/framework/renderer.h>

#include "rendererimpl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using namespace Parvora;
using ParvoraTest::ActingCallbacks;
using ParvoraTest::Gate;
using ParvoraTest::RecordingCallbacks;
using ParvoraTest::Watchdog;

class LoopWait : public ParvoraTest::SmallInstances
{
protected:
    // Returns once a call of another thread waits for the renderer's loop.
    static void untilACallWaits(Renderer& renderer)
    {
        Details::RendererImpl& impl = *renderer.mRendererImpl;
        for (;;)
        {
            {
                std::lock_guard<std::mutex> lock(impl.mMutex);
                if (impl.mWaitingDone)
                    return;
            }
            std::this_thread::yield();
        }
    }

    // Makes `call` on a thread of its own; `refused` tells whether an offer's exception reached it.
    static std::thread callOnAThread(std::function<void()> call, std::atomic<bool>& refused)
    {
        return std::thread([call = std::move(call), &refused] {
            try
            {
                call();
            }
            catch (const std::runtime_error&)
            {
                refused = true;
            }
        });
    }

    // Launches an asynchronous run of what was pushed on a thread of its own.
    static std::thread launchOnAThread(Renderer& renderer, std::atomic<bool>& refused)
    {
        return callOnAThread([&renderer] { renderer.run(Renderer::Run_Asynchronous, 0); }, refused);
    }

    // Returns once no loop of the renderer runs or is claimed.
    static void untilTheLoopIsIdle(Renderer& renderer)
    {
        Details::RendererImpl& impl = *renderer.mRendererImpl;
        for (;;)
        {
            {
                std::lock_guard<std::mutex> lock(impl.mMutex);
                if (!impl.mLoopActive)
                    return;
            }
            std::this_thread::yield();
        }
    }

    // Returns once every output of the instance has been computed.
    static void untilComputed(RecordingCallbacks& recorder, const GraphInstance& graph)
    {
        while (computedOutputs(recorder, graph) != std::vector<int>(graph.getOutputs().size(), 1))
            std::this_thread::yield();
    }

    // Whether the renderer holds a thread of its own (running, or ended and not joined yet).
    static bool holdsAThread(Renderer& renderer)
    {
        Details::RendererImpl& impl = *renderer.mRendererImpl;
        std::lock_guard<std::mutex> lock(impl.mMutex);
        return impl.mThread.joinable();
    }

    // How many outputs the recorder saw computed on the thread.
    static int computedOn(RecordingCallbacks& recorder, std::thread::id thread)
    {
        int count = 0;
        for (const RecordingCallbacks::Call& call : recorder.calls())
            count += call.thread == thread ? 1 : 0;
        return count;
    }
};

// How an integration answers an offer of the render loop.
enum class Answer
{
    // Runs the loop on a new thread of its own.
    OwnThread,
    // Leaves it to the framework's own thread.
    FrameworksThread,
    // Throws: it cannot take the loop.
    Refuses,
    // Tells the test it was offered the loop, and throws once the test lets it go.
    RefusesWhenLetGo,
    // Tells the test it was offered the loop, and leaves it to the framework's thread once the test
    // lets it go.
    FrameworksThreadWhenLetGo,
    // Runs the loop at once on the offering thread, then throws.
    RunsThenThrows,
    // Hands the loop to a thread of its own, which runs it once the test lets it go, and throws.
    HandsOnThenThrows,
    // Hands the loop to a thread of its own, which runs it at once, and throws.
    StartsThenThrows,
    // Hands the loop to a thread of its own, which runs it at once, tells the test it was offered
    // the loop, and throws once the test lets it go.
    StartsThenThrowsWhenLetGo,
    // Takes the loop: hands it to a thread of its own, which runs it once the test lets the later
    // run go.
    HandsOnUntilLetGo,
};

// Records every output and answers each offer of the loop as told: the answers queued first, then
// the standing answer, or, when refusals are spread, one offer in four refused.
class AnsweringHost : public RecordingCallbacks
{
public:
    ~AnsweringHost() override { join(); }

    bool runRenderProcess(void (*renderLoop)(void*), void* argument) override
    {
        Answer answer = Answer::OwnThread;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            ++mOfferCount;
            if (!mQueued.empty())
            {
                answer = mQueued.front();
                mQueued.pop_front();
            }
            else if (mOneInFourRefused)
            {
                answer = ++mOffers % 4 == 0 ? Answer::Refuses : Answer::OwnThread;
            }
            else
            {
                answer = mStanding;
            }
        }
        switch (answer)
        {
        case Answer::OwnThread: start([=] { renderLoop(argument); }); return true;
        case Answer::FrameworksThread: return false;
        case Answer::Refuses: break;
        case Answer::RefusesWhenLetGo:
            mOffered.open();
            mLetGo.wait();
            break;
        case Answer::FrameworksThreadWhenLetGo:
            mOffered.open();
            mLetGo.wait();
            return false;
        case Answer::RunsThenThrows: renderLoop(argument); break;
        case Answer::HandsOnThenThrows:
            start([=] {
                mLetHandedOnRun.wait();
                renderLoop(argument);
            });
            break;
        case Answer::StartsThenThrows: start([=] { renderLoop(argument); }); break;
        case Answer::StartsThenThrowsWhenLetGo:
            start([=] { renderLoop(argument); });
            mOffered.open();
            mLetGo.wait();
            break;
        case Answer::HandsOnUntilLetGo:
            start([=] {
                mLetLaterRun.wait();
                renderLoop(argument);
            });
            return true;
        }
        throw std::runtime_error("no thread for the render loop");
    }

    void queue(std::initializer_list<Answer> answers)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mQueued.insert(mQueued.end(), answers);
    }

    void answer(Answer standing, bool oneInFourRefused = false)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStanding = standing;
        mOneInFourRefused = oneInFourRefused;
    }

    // Waits for every thread the host started (each has run its loop).
    void join()
    {
        std::vector<std::thread> threads;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            threads.swap(mThreads);
        }
        for (std::thread& thread : threads)
            thread.join();
    }

    // How many offers of the loop the host has had.
    unsigned int offers()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mOfferCount;
    }

    // The thread the host started n-th (from 0), which has not been joined yet.
    std::thread::id startedThread(std::size_t n)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mThreads.at(n).get_id();
    }

    Gate mOffered;
    Gate mLetGo;
    Gate mLetHandedOnRun;
    Gate mLetLaterRun;

private:
    void start(std::function<void()> work)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mThreads.emplace_back(std::move(work));
    }

    std::mutex mMutex;
    std::deque<Answer> mQueued;
    Answer mStanding = Answer::OwnThread;
    bool mOneInFourRefused = false;
    unsigned int mOffers = 0;
    unsigned int mOfferCount = 0;
    std::vector<std::thread> mThreads;
};

// Thread A's asynchronous run is offered to the integration, which holds the offer; meanwhile a
// call on thread B waits for the loop (it finds the launch claimed); then the integration refuses
// A's launch. B's call launches the loop itself (its offer answered as the row says) and ends; the
// refusal reaches A. An engine switch waiting instead takes A's launch to the framework's thread.
TEST_F(LoopWait, ACallWaitingForTheLoopLaunchesItWhenAnotherThreadsLaunchIsRefused)
{
    struct Waiting
    {
        const char* name;
        std::function<void(Renderer&, GraphInstance& next)> call;
        // The call pushes and runs the next instance.
        bool runsNext;
        // The refusal reaches the thread whose launch was refused (not during a switch).
        bool launcherHearsRefusal;
    };
    const Waiting waitingCalls[] = {
        {"a flush", [](Renderer& renderer, GraphInstance&) { renderer.flush(); }, false, true},
        {"a push and a synchronous run",
         [](Renderer& renderer, GraphInstance& next) {
             renderer.push(next);
             EXPECT_NE(renderer.run(0, 0), 0u);
         },
         true, true},
        {"an engine switch",
         [](Renderer& renderer, GraphInstance&) { EXPECT_TRUE(renderer.switchEngineLibrary(nullptr)); }, false,
         false},
    };
    const struct
    {
        const char* name;
        Answer answer;
    } ownOffers[] = {
        {"the waiting call's offer runs on the integration's thread", Answer::OwnThread},
        {"the waiting call's offer goes to the framework's thread", Answer::FrameworksThread},
        {"the waiting call's offer is refused too", Answer::Refuses},
    };
    for (const Waiting& waiting : waitingCalls)
        for (const auto& ownOffer : ownOffers)
        {
            SCOPED_TRACE(ownOffer.name);
            SCOPED_TRACE(waiting.name);
            shared_ptr<GraphInstance> refusedRun = instance();
            shared_ptr<GraphInstance> next = instance();
            Watchdog watchdog(waiting.name);
            AnsweringHost host;
            host.queue({Answer::RefusesWhenLetGo, ownOffer.answer});
            {
                Renderer renderer;
                renderer.setRenderCallbacks(&host);
                renderer.push(*refusedRun);
                std::atomic<bool> launcherRefused{false};
                std::thread launcher = launchOnAThread(renderer, launcherRefused);
                host.mOffered.wait();
                std::atomic<bool> waiterRefused{false};
                std::thread waiter = callOnAThread([&] { waiting.call(renderer, *next); }, waiterRefused);
                untilACallWaits(renderer);
                host.mLetGo.open();
                launcher.join();
                waiter.join();
                EXPECT_EQ(launcherRefused.load(), waiting.launcherHearsRefusal);
                const bool waiterOfferRefused = waiting.launcherHearsRefusal && ownOffer.answer == Answer::Refuses;
                EXPECT_EQ(waiterRefused.load(), waiterOfferRefused) << "the refusal of its own offer reaches it";
                // Whatever is left runs at the next flush.
                renderer.flush();
                expectEveryOutputOnce(host, *refusedRun, "the refused run");
                if (waiting.runsNext)
                    expectEveryOutputOnce(host, *next, "the waiting run");
                EXPECT_TRUE(host.failedRuns().empty());
            }
        }
}

// Two threads share one renderer with natural timing: one pushes and launches asynchronous runs,
// the other flushes or runs synchronously; the integration refuses one offer in four. No call waits
// for ever, and every output of every pushed instance is computed once.
TEST_F(LoopWait, CallsEndWhileOneOfferInFourIsRefused)
{
    constexpr int kRounds = 120;
    std::vector<shared_ptr<GraphInstance>> launched;
    std::vector<shared_ptr<GraphInstance>> waited;
    for (int i = 0; i < kRounds; ++i)
    {
        launched.push_back(instance());
        waited.push_back(instance());
    }
    Watchdog watchdog("calls waiting for the loop while offers are refused");
    AnsweringHost host;
    host.answer(Answer::OwnThread, true);
    {
        Renderer renderer;
        renderer.setRenderCallbacks(&host);
        for (int i = 0; i < kRounds; ++i)
        {
            std::thread launcher([&] {
                renderer.push(*launched[i]);
                try
                {
                    renderer.run(Renderer::Run_Asynchronous, 0);
                }
                catch (const std::runtime_error&)
                {
                }
            });
            std::thread waiter([&] {
                try
                {
                    if (i % 2 == 0)
                    {
                        renderer.flush();
                    }
                    else
                    {
                        renderer.push(*waited[i]);
                        renderer.run(0, 0);
                    }
                }
                catch (const std::runtime_error&)
                {
                }
            });
            launcher.join();
            waiter.join();
            host.join();
        }
        host.answer(Answer::OwnThread);
        renderer.flush();
        for (int i = 0; i < kRounds; ++i)
        {
            expectEveryOutputOnce(host, *launched[i], "launched asynchronously");
            if (i % 2 != 0)
                expectEveryOutputOnce(host, *waited[i], "run synchronously");
        }
        EXPECT_TRUE(host.failedRuns().empty());
        host.join();
    }
}

// An integration that runs the loops of several renderers, in the order offered, on one thread of
// its own.
class SharedLoopThread
{
public:
    SharedLoopThread() : mThread([this] { serve(); }) {}
    ~SharedLoopThread()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStop = true;
        }
        mChanged.notify_all();
        mThread.join();
    }

    void queue(void (*renderLoop)(void*), void* argument)
    {
        std::function<void(void*)> onQueued;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mLoops.emplace_back(renderLoop, argument);
            onQueued = mOnQueued;
        }
        mChanged.notify_all();
        if (onQueued)
            onQueued(argument);
    }

    // Told the argument of every loop queued from now on.
    void onQueued(std::function<void(void*)> tell)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mOnQueued = std::move(tell);
    }

private:
    void serve()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        for (;;)
        {
            mChanged.wait(lock, [this] { return mStop || !mLoops.empty(); });
            if (mLoops.empty())
                return;
            const std::pair<void (*)(void*), void*> loop = mLoops.front();
            mLoops.pop_front();
            lock.unlock();
            loop.first(loop.second);
            lock.lock();
        }
    }

    std::mutex mMutex;
    std::condition_variable mChanged;
    std::deque<std::pair<void (*)(void*), void*>> mLoops;
    std::function<void(void*)> mOnQueued;
    bool mStop = false;
    std::thread mThread;
};

// Callbacks whose loops run on the shared loop thread.
class OnSharedThread : public ActingCallbacks
{
public:
    explicit OnSharedThread(SharedLoopThread& loops) : mLoops(loops) {}
    bool runRenderProcess(void (*renderLoop)(void*), void* argument) override
    {
        mLoops.queue(renderLoop, argument);
        return true;
    }

private:
    SharedLoopThread& mLoops;
};

// The integration runs both renderers' loops on one thread. The driver's callback, on that thread,
// waits until the switched renderer's switch has queued the loop that releases its engine (behind
// the callback), then pushes on the switched renderer (and runs). The switch ends, and the new
// engine computes what the callback pushed.
TEST_F(LoopWait, ASwitchEndsWhileACallbackOnTheIntegrationsLoopThreadPushesOnIt)
{
    const struct
    {
        const char* name;
        std::function<void(Renderer&, const shared_ptr<GraphInstance>&)> action;
        // The callback launches a run of what it pushed.
        bool runs;
    } actions[] = {
        {"a push", [](Renderer& switched, const shared_ptr<GraphInstance>& graph) { switched.push(*graph); }, false},
        {"a push and an asynchronous run",
         [](Renderer& switched, const shared_ptr<GraphInstance>& graph) {
             switched.push(*graph);
             EXPECT_NE(switched.run(Renderer::Run_Asynchronous, 0), 0u);
         },
         true},
        {"a vector push and an asynchronous run",
         [](Renderer& switched, const shared_ptr<GraphInstance>& graph) {
             switched.push(Parvora::vector<shared_ptr<GraphInstance>>{graph});
             EXPECT_NE(switched.run(Renderer::Run_Asynchronous, 0), 0u);
         },
         true},
    };
    for (const auto& action : actions)
    {
        SCOPED_TRACE(action.name);
        shared_ptr<GraphInstance> first = instance();
        shared_ptr<GraphInstance> pushedInCallback = instance();
        shared_ptr<GraphInstance> driving = instance();
        Watchdog watchdog(action.name);
        SharedLoopThread loops;
        OnSharedThread switchedCallbacks(loops);
        OnSharedThread driverCallbacks(loops);
        {
            Renderer switched;
            switched.setRenderCallbacks(&switchedCallbacks);
            Renderer driver;
            driver.setRenderCallbacks(&driverCallbacks);
            switched.push(*first);
            switched.run(0, 0);
            ASSERT_TRUE(switched.mRendererImpl->mEngine.hasHandle()) << "an engine to release";
            Gate releaseQueued;
            loops.onQueued([&](void* argument) {
                if (argument == switched.mRendererImpl.get())
                    releaseQueued.open();
            });
            driverCallbacks.mAction = [&] {
                releaseQueued.wait();
                action.action(switched, pushedInCallback);
            };
            driver.push(*driving);
            driver.run(Renderer::Run_Asynchronous, 0);
            EXPECT_TRUE(switched.switchEngineLibrary(nullptr));
            driverCallbacks.mActionReturned.wait();
            if (!action.runs)
            {
                EXPECT_NE(switched.run(0, 0), 0u);
            }
            switched.flush();
            driver.flush();
            expectEveryOutputOnce(switchedCallbacks, *first, "before the switch");
            expectEveryOutputOnce(switchedCallbacks, *pushedInCallback, "pushed by the callback during the switch");
            expectEveryOutputOnce(driverCallbacks, *driving, "the driver's");
            EXPECT_TRUE(switchedCallbacks.failedRuns().empty());
            EXPECT_TRUE(driverCallbacks.failedRuns().empty());
            loops.onQueued(nullptr);
        }
    }
}

// runRenderProcess runs the loop at once, then throws: the loop ran as taken. A switch or the
// renderer's end goes on with it (neither passes the exception on); a run hears of it, and its job
// was computed.
TEST_F(LoopWait, ALoopRunBeforeTheIntegrationThrowsRunsAsTaken)
{
    for (const bool switching : {true, false})
    {
        SCOPED_TRACE(switching ? "an engine switch" : "the renderer's end");
        shared_ptr<GraphInstance> graph = instance();
        shared_ptr<GraphInstance> afterwards = instance();
        Watchdog watchdog("a loop run before the integration throws");
        AnsweringHost host;
        host.answer(Answer::RunsThenThrows);
        std::unique_ptr<Renderer> renderer(new Renderer());
        renderer->setRenderCallbacks(&host);
        renderer->push(*graph);
        EXPECT_THROW(renderer->run(0, 0), std::runtime_error);
        expectEveryOutputOnce(host, *graph, "the run whose loop ran before the exception");
        if (switching)
        {
            EXPECT_TRUE(renderer->switchEngineLibrary(nullptr));
            EXPECT_FALSE(renderer->mRendererImpl->mEngine.hasHandle()) << "the old engine was released";
            renderer->push(*afterwards);
            EXPECT_THROW(renderer->run(0, 0), std::runtime_error);
            expectEveryOutputOnce(host, *afterwards, "computed by the new engine");
        }
        renderer.reset();
        EXPECT_TRUE(host.failedRuns().empty());
    }
}

// runRenderProcess hands the loop to a thread of its own and throws before that thread runs it:
// the launch is given back. When the thread runs the loop later, with no launch claimed, it does
// nothing: the job waits for the next run, resume or flush, which computes it once, and no second
// loop ever runs beside it.
TEST_F(LoopWait, ALoopCalledForALaunchGivenBackDoesNothing)
{
    const struct
    {
        const char* name;
        std::function<void(Renderer&, GraphInstance& next)> call;
    } nextCalls[] = {
        {"a flush", [](Renderer& renderer, GraphInstance&) { renderer.flush(); }},
        {"a resume", [](Renderer& renderer, GraphInstance&) { renderer.resume(); }},
        {"the next run",
         [](Renderer& renderer, GraphInstance& next) {
             renderer.push(next);
             EXPECT_NE(renderer.run(0, 0), 0u);
         }},
    };
    for (const auto& nextCall : nextCalls)
    {
        SCOPED_TRACE(nextCall.name);
        shared_ptr<GraphInstance> graph = instance();
        shared_ptr<GraphInstance> next = instance();
        Watchdog watchdog(nextCall.name);
        AnsweringHost host;
        host.queue({Answer::HandsOnThenThrows});
        host.answer(Answer::FrameworksThread);
        {
            Renderer renderer;
            renderer.setRenderCallbacks(&host);
            renderer.push(*graph);
            EXPECT_THROW(renderer.run(Renderer::Run_Asynchronous, 0), std::runtime_error);
            host.mLetHandedOnRun.open();
            host.join();
            EXPECT_TRUE(host.calls().empty()) << "the loop called late computed nothing";
            const unsigned int offers = host.offers();
            nextCall.call(renderer, *next);
            EXPECT_EQ(host.offers(), offers + 1) << "the next call is offered the loop again";
            untilComputed(host, *graph);
            renderer.flush();
            expectEveryOutputOnce(host, *graph, "at the next launch");
            EXPECT_TRUE(host.failedRuns().empty());
        }
    }
}

// Thread A's asynchronous run is offered the loop, which the integration starts on a thread of its
// own; that loop computes A's run and goes idle. The next launch (an asynchronous run or a resume,
// on the test's thread) is claimed and taken by the integration, whose thread has not called the
// loop yet. Then A's offer throws: the exception reaches A alone, and the later launch's loop, once
// called, computes its run at once (without a flush).
TEST_F(LoopWait, AnOffersLateExceptionLeavesALaterLaunchItsLoop)
{
    const struct
    {
        const char* name;
        std::function<void(Renderer&, GraphInstance&)> launch;
    } laterLaunches[] = {
        {"an asynchronous run",
         [](Renderer& renderer, GraphInstance& later) {
             renderer.push(later);
             EXPECT_NE(renderer.run(Renderer::Run_Asynchronous, 0), 0u);
         }},
        {"a resume",
         [](Renderer& renderer, GraphInstance& later) {
             renderer.hold();
             renderer.push(later);
             EXPECT_NE(renderer.run(Renderer::Run_Asynchronous, 0), 0u);
             renderer.resume();
         }},
    };
    for (const auto& laterLaunch : laterLaunches)
    {
        SCOPED_TRACE(laterLaunch.name);
        shared_ptr<GraphInstance> first = instance();
        shared_ptr<GraphInstance> later = instance();
        Watchdog watchdog(laterLaunch.name);
        AnsweringHost host;
        host.queue({Answer::StartsThenThrowsWhenLetGo, Answer::HandsOnUntilLetGo});
        {
            Renderer renderer;
            renderer.setRenderCallbacks(&host);
            renderer.push(*first);
            std::atomic<bool> firstRefused{false};
            std::thread launcher = launchOnAThread(renderer, firstRefused);
            host.mOffered.wait();
            untilComputed(host, *first);
            untilTheLoopIsIdle(renderer);
            laterLaunch.launch(renderer, *later);
            host.mLetGo.open();
            launcher.join();
            EXPECT_TRUE(firstRefused.load()) << "the exception reaches the run whose offer threw";
            const std::thread::id laterThread = host.startedThread(1);
            host.mLetLaterRun.open();
            host.join();
            expectEveryOutputOnce(host, *later, "the later launch's loop");
            EXPECT_EQ(computedOn(host, laterThread), int(later->getOutputs().size()))
                << "computed by the later launch's own loop";
            expectEveryOutputOnce(host, *first, "the first run");
            EXPECT_TRUE(host.failedRuns().empty());
        }
    }
}

// runRenderProcess hands the loop to a thread of its own and throws before that thread runs it: the
// launch is given back. A later launch is claimed and handed on too, and before its thread calls
// the loop, the first thread does: that late call runs the later launch's loop on its own thread,
// which computes both runs; the later launch's own call then does nothing (rendercallbacks.h).
TEST_F(LoopWait, ALateLoopCallRunsALaterLaunchWhoseLoopHasNotStarted)
{
    shared_ptr<GraphInstance> givenBack = instance();
    shared_ptr<GraphInstance> later = instance();
    Watchdog watchdog("a late loop call while a later launch waits for its loop");
    AnsweringHost host;
    host.queue({Answer::HandsOnThenThrows, Answer::HandsOnUntilLetGo});
    {
        Renderer renderer;
        renderer.setRenderCallbacks(&host);
        renderer.push(*givenBack);
        EXPECT_THROW(renderer.run(Renderer::Run_Asynchronous, 0), std::runtime_error);
        renderer.push(*later);
        EXPECT_NE(renderer.run(Renderer::Run_Asynchronous, 0), 0u);
        const std::thread::id lateThread = host.startedThread(0);
        const std::thread::id laterThread = host.startedThread(1);
        host.mLetHandedOnRun.open();
        untilComputed(host, *givenBack);
        untilComputed(host, *later);
        untilTheLoopIsIdle(renderer);
        host.mLetLaterRun.open();
        host.join();
        expectEveryOutputOnce(host, *givenBack, "the run given back");
        expectEveryOutputOnce(host, *later, "the later run");
        const int outputs = int(givenBack->getOutputs().size() + later->getOutputs().size());
        EXPECT_EQ(computedOn(host, lateThread), outputs) << "the late call ran the later launch's loop";
        EXPECT_EQ(computedOn(host, laterThread), 0) << "the later launch's own call did nothing";
        EXPECT_TRUE(host.failedRuns().empty());
    }
}

// runRenderProcess hands the first launch's loop to a thread of its own and throws before that
// thread calls it: the launch is given back. Thread B's asynchronous run claims the next launch,
// and its offer leaves the loop to the framework's thread, but only once the test lets it go.
// Meanwhile the late call takes B's launch, computes both runs and goes idle, and the row's further
// launch is made. B's launch then starts no thread: B's run returns, the further run is computed by
// the loop its own launch made, the next run is offered the loop when no loop waits, and an engine
// switch leaves no thread behind.
TEST_F(LoopWait, ALaunchALateCallTookStartsNoThread)
{
    const struct
    {
        const char* name;
        // A further run is launched before B's offer answers, and its offer is answered so.
        bool furtherLaunch;
        Answer furtherAnswer;
        // The framework's thread runs the further launch's loop (and waits for work afterwards).
        bool frameworksThread;
    } rows[] = {
        {"a further launch goes to the framework's thread", true, Answer::FrameworksThread, true},
        {"nothing is launched meanwhile", false, Answer::OwnThread, false},
        {"a further launch is handed to the integration's thread, which has not called its loop yet", true,
         Answer::HandsOnUntilLetGo, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        shared_ptr<GraphInstance> givenBack = instance();
        shared_ptr<GraphInstance> taken = instance();
        shared_ptr<GraphInstance> further = instance();
        shared_ptr<GraphInstance> next = instance();
        Watchdog watchdog(row.name);
        AnsweringHost host;
        host.queue({Answer::HandsOnThenThrows, Answer::FrameworksThreadWhenLetGo});
        if (row.furtherLaunch)
            host.queue({row.furtherAnswer});
        {
            Renderer renderer;
            renderer.setRenderCallbacks(&host);
            renderer.push(*givenBack);
            EXPECT_THROW(renderer.run(Renderer::Run_Asynchronous, 0), std::runtime_error);
            renderer.push(*taken);
            std::atomic<bool> takenRefused{false};
            std::thread launcher = launchOnAThread(renderer, takenRefused);
            host.mOffered.wait();
            const std::thread::id lateThread = host.startedThread(0);
            host.mLetHandedOnRun.open();
            untilComputed(host, *givenBack);
            untilComputed(host, *taken);
            untilTheLoopIsIdle(renderer);
            if (row.furtherLaunch)
            {
                renderer.push(*further);
                EXPECT_NE(renderer.run(Renderer::Run_Asynchronous, 0), 0u);
                if (row.frameworksThread)
                    untilComputed(host, *further);
            }
            host.mLetGo.open();
            launcher.join();
            EXPECT_FALSE(takenRefused.load());
            EXPECT_EQ(holdsAThread(renderer), row.frameworksThread) << "B's launch started no thread";
            if (row.furtherLaunch && !row.frameworksThread)
            {
                const std::thread::id furtherThread = host.startedThread(1);
                host.mLetLaterRun.open();
                untilComputed(host, *further);
                EXPECT_EQ(computedOn(host, furtherThread), int(further->getOutputs().size()))
                    << "computed by the further launch's own loop";
            }
            host.join();
            EXPECT_EQ(computedOn(host, lateThread), int(givenBack->getOutputs().size() + taken->getOutputs().size()))
                << "the late call computed both runs";
            const unsigned int offers = host.offers();
            renderer.push(*next);
            EXPECT_NE(renderer.run(0, 0), 0u);
            EXPECT_EQ(host.offers(), offers + (row.frameworksThread ? 0 : 1))
                << "the next run is offered the loop unless the framework's thread waits for work";
            EXPECT_TRUE(renderer.switchEngineLibrary(nullptr));
            EXPECT_FALSE(holdsAThread(renderer)) << "the switch joined the framework's thread";
            expectEveryOutputOnce(host, *givenBack, "the run given back");
            expectEveryOutputOnce(host, *taken, "B's run");
            if (row.furtherLaunch)
                expectEveryOutputOnce(host, *further, "the further run");
            expectEveryOutputOnce(host, *next, "the next run");
            EXPECT_TRUE(host.failedRuns().empty());
        }
    }
}

// runRenderProcess hands the first launch's loop to a thread of its own and throws before that
// thread calls it: the launch is given back. The row's call on thread B claims the next launch, and
// its offer throws, but only once the test lets it go; meanwhile the late call takes B's launch and
// computes both runs. The exception still reaches B's call, although its run was computed once
// (rendercallbacks.h), and nothing of that run is left for a later loop to compute again.
TEST_F(LoopWait, AnOfferThatThrowsAfterALateCallComputedItsRunStillThrows)
{
    const struct
    {
        const char* name;
        // On the test's thread, before B's call.
        std::function<void(Renderer&, GraphInstance& taken)> prepare;
        // B's call, which makes the launch.
        std::function<void(Renderer&)> call;
    } calls[] = {
        {"an asynchronous run", [](Renderer& renderer, GraphInstance& taken) { renderer.push(taken); },
         [](Renderer& renderer) { renderer.run(Renderer::Run_Asynchronous, 0); }},
        {"a synchronous run", [](Renderer& renderer, GraphInstance& taken) { renderer.push(taken); },
         [](Renderer& renderer) { renderer.run(0, 0); }},
        {"a resume",
         [](Renderer& renderer, GraphInstance& taken) {
             renderer.hold();
             renderer.push(taken);
             EXPECT_NE(renderer.run(Renderer::Run_Asynchronous, 0), 0u);
         },
         [](Renderer& renderer) { renderer.resume(); }},
    };
    for (const auto& call : calls)
    {
        SCOPED_TRACE(call.name);
        shared_ptr<GraphInstance> givenBack = instance();
        shared_ptr<GraphInstance> taken = instance();
        Watchdog watchdog(call.name);
        AnsweringHost host;
        host.queue({Answer::HandsOnThenThrows, Answer::RefusesWhenLetGo});
        {
            Renderer renderer;
            renderer.setRenderCallbacks(&host);
            renderer.push(*givenBack);
            EXPECT_THROW(renderer.run(Renderer::Run_Asynchronous, 0), std::runtime_error);
            call.prepare(renderer, *taken);
            std::atomic<bool> refused{false};
            std::thread caller = callOnAThread([&] { call.call(renderer); }, refused);
            host.mOffered.wait();
            host.mLetHandedOnRun.open();
            untilComputed(host, *givenBack);
            untilComputed(host, *taken);
            untilTheLoopIsIdle(renderer);
            host.mLetGo.open();
            caller.join();
            EXPECT_TRUE(refused.load()) << "the offer's exception reaches its caller";
            expectEveryOutputOnce(host, *taken, "computed before the exception reached its caller");
            renderer.flush();
            host.join();
            expectEveryOutputOnce(host, *givenBack, "the run given back");
            expectEveryOutputOnce(host, *taken, "B's run, after a flush");
            EXPECT_TRUE(host.failedRuns().empty());
        }
    }
}

// runRenderProcess starts the loop on a thread of its own and throws, at every offer, with natural
// timing: that thread may take the launch before the renderer sees the exception, or after, while
// a switch hands the launch to the framework's thread. Every switch ends, one loop runs at a time,
// and every output is computed once.
TEST_F(LoopWait, SwitchesEndWhenTheIntegrationStartsTheLoopAndThrows)
{
    constexpr int kRounds = 40;
    std::vector<shared_ptr<GraphInstance>> graphs;
    for (int i = 0; i < kRounds; ++i)
        graphs.push_back(instance());
    Watchdog watchdog("switches while the integration starts the loop and throws");
    AnsweringHost host;
    {
        Renderer renderer;
        renderer.setRenderCallbacks(&host);
        host.answer(Answer::StartsThenThrows);
        for (int i = 0; i < kRounds; ++i)
        {
            renderer.push(*graphs[i]);
            try
            {
                renderer.run(i % 2 == 0 ? 0u : unsigned(Renderer::Run_Asynchronous), 0);
            }
            catch (const std::runtime_error&)
            {
            }
            EXPECT_TRUE(renderer.switchEngineLibrary(nullptr));
            host.join();
        }
        host.answer(Answer::FrameworksThread);
        renderer.flush();
        for (const shared_ptr<GraphInstance>& graph : graphs)
            expectEveryOutputOnce(host, *graph, "pushed before a switch");
        EXPECT_TRUE(host.failedRuns().empty());
    }
}

} // namespace
