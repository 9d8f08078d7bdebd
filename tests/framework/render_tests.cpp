/*
 * Drives Parvora::Renderer through RenderFixture and checks what RecordingCallbacks recorded. Each
 * test opens a sample package, instantiates graphs, makes a renderer, pushes instances and runs
 * them. Several tests then check that the engine holds the instances' values. A push takes effect
 * only at the next run, and a hold keeps asynchronous runs queued until resume, flush or a
 * synchronous run. HeldRender starts every test held. EngineSwitch loads engine libraries with
 * dlopen and closes them only after the fixture's teardown has dropped the renderer. Two callback
 * classes stand in for an integration that runs the render loop itself: one starts a thread per
 * offer, and one throws a set number of times.
 */
#include "renderfixture.h"
#include "watchdog.h"

#include <parvex/framework/renderer.h>

#include "inputimagetoken.h"
#include "inputstate.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Parvora;
using ParvoraTest::RecordingCallbacks;
using ParvoraTest::numeric;
using Parvora::Details::StringValue;
using Parvora::Details::decodeUtf8;

// Adds nothing to RenderFixture: each test opens its own sample and makes its own renderer, so
// nothing is held or computed before the test body.
class SynchronousRender : public ParvoraTest::RenderFixture
{
};


TEST_F(SynchronousRender, AFirstRunComputesEveryEnabledOutputOnceOnTheRenderThread)
{
    openSample("bricks");
    GraphInstance& graph = instantiate();
    makeRenderer();
    // Disabled before the first push, so the run skips this output: there is one callback fewer
    // than there are outputs, and this output keeps its dirty flag.
    graph.getOutputs()[1]->mEnabled = false;

    EXPECT_TRUE(mRenderer->push(graph));
    // A synchronous run returns only after its callbacks are done, so mRecorder.calls() is
    // complete on the next line; the userData 42 must come back in every call.
    const unsigned int uid = mRenderer->run(0, 42);
    EXPECT_EQ(uid & 0x80000000u, 0x80000000u);

    const std::vector<RecordingCallbacks::Call> calls = mRecorder.calls();
    ASSERT_EQ(calls.size(), graph.getOutputs().size() - 1);
    std::set<OutputInstance*> seen;
    for (const RecordingCallbacks::Call& call : calls)
    {
        EXPECT_EQ(call.runUid, uid);
        EXPECT_EQ(call.userData, 42u);
        EXPECT_EQ(call.graph, &graph);
        // Callbacks come from the render thread, not the caller's, even though the run is
        // synchronous.
        EXPECT_NE(call.thread, std::this_thread::get_id());
        EXPECT_TRUE(call.grabbed) << "the result is in the token before the callback";
        // 256 is 2 to the power 8: the test reads the output size 8 in the message as a power of
        // two.
        EXPECT_EQ(call.width, 256) << "$outputsize 8,8";
        seen.insert(call.output);
    }
    EXPECT_EQ(seen.size(), calls.size()) << "each output exactly once";
    EXPECT_EQ(seen.count(graph.getOutputs()[1].get()), 0u);
    EXPECT_TRUE(graph.getOutputs()[1]->mDirty) << "a disabled output keeps its dirty flag";
    EXPECT_EQ(impl().mCurrentJob, nullptr);
    expectEngineMirrorsInstances();

    // With nothing pushed, run answers 0 instead of a uid. Push answers false although the
    // disabled output is still dirty, so push does not count a disabled output.
    EXPECT_EQ(mRenderer->run(0, 0), 0u) << "nothing pushed since";
    EXPECT_FALSE(mRenderer->push(graph)) << "nothing dirty";
    EXPECT_EQ(mRenderer->run(0, 0), 0u);
}

TEST_F(SynchronousRender, AChangedInputRecomputesExactlyTheOutputsItAlters)
{
    openSample("bricks");
    GraphInstance& graph = instantiate();
    makeRenderer();
    mRenderer->push(graph);
    mRenderer->run(0, 0);
    mRecorder.clear();

    // In the bricks sample only the roughness output depends on this input, as the single expected
    // callback shows.
    numeric<float>(graph, "roughness").setValue(0.25f);
    EXPECT_TRUE(mRenderer->push(graph));
    mRenderer->run(0, 0);
    const std::vector<RecordingCallbacks::Call> calls = mRecorder.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].output->mDesc.mIdentifier, std::string("roughness"));
    expectEngineMirrorsInstances();
}

TEST_F(SynchronousRender, DroppedResultsGiveTheirTexturesBackAtFlush)
{
    openSample("bricks");
    GraphInstance& graph = instantiate();
    makeRenderer();
    mRenderer->push(graph);
    mRenderer->run(0, 0);
    ASSERT_NE(engine().mContext, nullptr);
    // Starts at -1 so that a hook that never writes the count fails the check.
    std::int64_t live = -1;
    pvxtestLiveTextureCount(engine().mContext->mContext, &live);
    // The recorder takes each result and drops it, yet every output's texture stays live: the
    // release waits in a queue until flush empties it.
    EXPECT_EQ(live, std::int64_t(graph.getOutputs().size())) << "dropped results wait in the release queue";
    mRenderer->flush();
    pvxtestLiveTextureCount(engine().mContext->mContext, &live);
    EXPECT_EQ(live, 0);
}

TEST_F(SynchronousRender, TwoInstancesOfOneGraphKeepTheirOwnValuesThroughARelink)
{
    openSample("bricks");
    GraphInstance& first = instantiate();
    GraphInstance& second = instantiate();
    makeRenderer();
    // The two instances get different values, so a mix-up between their engine states shows up in
    // expectEngineMirrorsInstances.
    numeric<float>(first, "roughness").setValue(0.25f);
    numeric<float>(second, "roughness").setValue(0.75f);
    numeric<Math::Vector3<float>>(second, "brick_color").setValue(Math::Vector3<float>(0.1f, 0.2f, 0.3f));
    mRenderer->push(first);
    mRenderer->push(second);
    mRenderer->run(0, 0);
    // No output is disabled, so each instance reports every output once: twice the output count.
    EXPECT_EQ(mRecorder.calls().size(), first.getOutputs().size() * 2);
    expectEngineMirrorsInstances();

    // A second material is linked in beside them; the engine handle is replaced.
    ParvexHandle_* before = engine().mHandle;
    openSample("showcase");
    GraphInstance& third = instantiate();
    // This change is pushed in the same run that links the new material, so the first instance's
    // value must survive the relink.
    numeric<float>(first, "mortar_width").setValue(0.1f);
    mRenderer->push(first);
    mRenderer->push(third);
    mRenderer->run(0, 0);
    EXPECT_NE(engine().mHandle, before);
    expectEngineMirrorsInstances();
}

// A replacing run re-creates the cancelled job without its push whose output the new job computes:
// the re-created push (the mask's new format) brings the engine back to the values it was made with
// (cells 8), and the new job's noise still comes from the cells of the dropped push (12) with the new
// job's tint.
TEST_F(SynchronousRender, AReplacingRunComputesFromTheValuesOfTheCancelledPushesItDrops)
{
    openSample("showcase");
    GraphInstance& graph = instantiate();
    // A small output size keeps the reference pixels cheap. referencePixels below is taken from
    // the graph's final values (cells 12, the new tint, the grey mask).
    numeric<Math::Vector2<int>>(graph, "$outputsize").setValue(Math::Vector2<int>(2, 2));
    makeRenderer();
    mRenderer->push(graph);
    mRenderer->run(0, 0);
    mRecorder.clear();
    // Held so the asynchronous run stays queued and can still be cancelled when the replacing run
    // arrives.
    mRenderer->hold();
    OutputFormat grey;
    grey.format = ParvexPixelFormat_L8;
    graph.getOutputs()[1]->overrideFormat(grey);
    // The first push carries only the mask's new format; the second push, below, carries the
    // change to cells.
    ASSERT_TRUE(mRenderer->push(graph));
    numeric<int>(graph, "cells").setValue(12);
    ASSERT_TRUE(mRenderer->push(graph));
    const unsigned int cancelled = mRenderer->run(Renderer::Run_Asynchronous, 0);
    numeric<Math::Vector3<float>>(graph, "tint_b").setValue(Math::Vector3<float>(1.0f, 0.5f, 0.25f));
    ASSERT_TRUE(mRenderer->push(graph));
    // Per the expected order, the cancelled run still computes the mask from its re-created push,
    // and the noise is left to the replacing run.
    const unsigned int replacing = mRenderer->run(Renderer::Run_Replace, 0);
    const std::vector<ParvoraTest::Pixels> expected = ParvoraTest::referencePixels(graph);
    std::vector<std::string> computed;
    for (const RecordingCallbacks::Call& call : mRecorder.calls())
    {
        computed.push_back(std::string(call.runUid == cancelled ? "cancelled " : "replacing ") +
                           call.output->mDesc.mIdentifier.c_str());
        // Only outputs 0 and 1 are compared; any other callback would also break the order check
        // below.
        if (call.output == graph.getOutputs()[0].get())
        {
            EXPECT_EQ(call.pixels, expected[0]) << "noise from cells 12";
        }
        if (call.output == graph.getOutputs()[1].get())
        {
            EXPECT_EQ(call.pixels, expected[1]) << "grey mask";
        }
    }
    EXPECT_EQ(computed, (std::vector<std::string>{"cancelled mask", "replacing noise"}));
    EXPECT_NE(cancelled, replacing);
    expectEngineMirrorsInstances();
}

// A hold set before a synchronous run does not stop that run: every output is reported by the time
// run returns.
TEST_F(SynchronousRender, ASynchronousRunClearsAHold)
{
    openSample("bricks");
    GraphInstance& graph = instantiate();
    makeRenderer();
    mRenderer->hold();
    mRenderer->push(graph);
    mRenderer->run(0, 0);
    EXPECT_EQ(mRecorder.calls().size(), graph.getOutputs().size());
}

class HeldRender : public ParvoraTest::RenderFixture
{
protected:
    // Every HeldRender test starts held, with one bricks instance and no run yet, so all of its
    // outputs are dirty.
    void SetUp() override
    {
        openSample("bricks");
        mGraph = &instantiate();
        makeRenderer();
        mRenderer->hold();
    }

    GraphInstance* mGraph = nullptr;
};

TEST_F(HeldRender, AnAsynchronousRunWaitsForResume)
{
    mRenderer->push(*mGraph);
    // With flag 0x1 the run returns at once; under the hold nothing is computed, and the uid stays
    // pending until resume and flush.
    const unsigned int uid = mRenderer->run(0x1, 0);
    EXPECT_TRUE(mRenderer->isPending(uid));
    EXPECT_TRUE(mRecorder.calls().empty());
    mRenderer->resume();
    mRenderer->flush();
    EXPECT_EQ(mRecorder.calls().size(), mGraph->getOutputs().size());
    EXPECT_FALSE(mRenderer->isPending(uid));
}

// The cancelled run's value never reaches the engine; the next run sends it, as every input whose
// value the engine lacks.
TEST_F(HeldRender, ACancelledRunComputesNothingAndTheNextRunComputesFromTheInstance)
{
    numeric<float>(*mGraph, "roughness").setValue(0.5f);
    mRenderer->push(*mGraph);
    const unsigned int uid = mRenderer->run(0x1, 0);
    // A uid that differs in one bit names no run, so cancel answers false.
    EXPECT_FALSE(mRenderer->cancel(uid ^ 0x40000000u)) << "no such run";
    EXPECT_TRUE(mRenderer->cancel(uid));
    EXPECT_FALSE(mRenderer->cancel(uid)) << "cancelled already";
    EXPECT_FALSE(mRenderer->isPending(uid));
    mRenderer->flush();
    EXPECT_TRUE(mRecorder.calls().empty());
    for (const OutputInstancePtr& output : mGraph->getOutputs())
        EXPECT_FALSE(output->grabResult());
    EXPECT_FALSE(mRenderer->cancelAll()) << "no chain left";
    expectNextRunComputesFromTheInstance(*mGraph);
}

// Chain order after a second asynchronous run, seen through the run uids of the computed outputs.
TEST_F(HeldRender, CancellingRunsRecreateTheCancelledJobsInOrder)
{
    // Each case gives the flags of the second run; the first run always uses 0x1.
    struct Case
    {
        unsigned int flags;
        // Outputs of the first run, then of the second, in computation order: 'a' first run, 'b' second.
        const char* order;
    };
    // Read from the strings: the first run computes five outputs and the second only one. Adding
    // 0x2 takes one callback from the first run, and adding 0x4 puts the second run's output
    // first.
    const Case cases[] = {
        {0x1, "aaaaab"},
        {0x3, "aaaab"},
        {0x5, "baaaaa"},
        {0x7, "baaaa"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        // Every output is dirtied again so each case starts from the same five-output first run,
        // whatever the previous case computed.
        for (const OutputInstancePtr& output : mGraph->getOutputs())
            output->flagAsDirty();
        mRecorder.clear();
        // Held again so both runs are queued before either computes; only then can the second
        // run's flags reorder or drop the first run's outputs.
        mRenderer->hold();
        mRenderer->push(*mGraph);
        const unsigned int a = mRenderer->run(0x1, 0);
        // Roughness grows by 0.125 in every case, so the second push always carries a changed
        // value, hence its single callback.
        numeric<float>(*mGraph, "roughness").setValue(numeric<float>(*mGraph, "roughness").getValue() + 0.125f);
        mRenderer->push(*mGraph);
        const unsigned int b = mRenderer->run(c.flags, 0);
        mRenderer->flush();
        std::string order;
        for (const RecordingCallbacks::Call& call : mRecorder.calls())
            order += call.runUid == a ? 'a' : call.runUid == b ? 'b' : '?';
        EXPECT_EQ(order, c.order);
        expectEngineMirrorsInstances();
    }
}

TEST_F(HeldRender, ACancelledBatchWithNoInputToPushStillCompletes)
{
    mRenderer->run(0, 0);
    for (const OutputInstancePtr& output : mGraph->getOutputs())
        output->flagAsDirty();
    mRenderer->hold();
    ASSERT_TRUE(mRenderer->push(*mGraph));
    // Held again because the synchronous run above may have cleared the hold from SetUp.
    const unsigned int uid = mRenderer->run(0x1, 0);
    ASSERT_TRUE(mRenderer->cancel(uid));
    mRenderer->flush(); // would wait for ever if the batch never counted as complete
    EXPECT_EQ(impl().mCurrentJob, nullptr);
    EXPECT_TRUE(impl().mJobs.empty());
}

TEST_F(SynchronousRender, APushNeverRunGivesItsOutputsBackWhenTheRendererGoes)
{
    openSample("bricks");
    GraphInstance& graph = instantiate();
    makeRenderer();
    ASSERT_TRUE(mRenderer->push(graph));
    // The renderer goes while the push is still queued. Its outputs must come back dirty, with no
    // result and no token, for whatever renderer pushes them next.
    mRenderer.reset();
    for (const OutputInstancePtr& output : graph.getOutputs())
    {
        EXPECT_TRUE(output->mDirty) << "the next renderer computes it";
        EXPECT_FALSE(output->grabResult());
        EXPECT_TRUE(output->mRenderTokens.empty());
    }
}

// An instance holds a share of the state table of each renderer that has its state, and of no
// renderer that has gone or dropped its states (an engine switch).
TEST_F(SynchronousRender, AnInstanceKeepsNoLinkToARendererThatHasGone)
{
    openSample("bricks");
    GraphInstance& graph = instantiate();
    makeRenderer();
    // A second renderer that is never run: its push alone gives the instance a second entry in
    // mStates.
    Renderer other;
    mRenderer->push(graph);
    mRenderer->run(0, 0);
    other.push(graph);
    EXPECT_EQ(graph.mStates.size(), 2u);
    // A nullptr switch drops this renderer's states from the instance, while the other renderer
    // keeps its entry.
    ASSERT_TRUE(mRenderer->switchEngineLibrary(nullptr));
    EXPECT_EQ(graph.mStates.size(), 1u) << "the switch dropped the states";
    for (const OutputInstancePtr& output : graph.getOutputs())
        output->flagAsDirty();
    mRenderer->push(graph);
    mRenderer->run(0, 0);
    EXPECT_EQ(graph.mStates.size(), 2u) << "plugged again";
    // The other renderer still exists, so one entry is left after mRenderer goes.
    mRenderer.reset();
    EXPECT_EQ(graph.mStates.size(), 1u) << "the renderer went";
}

TEST_F(SynchronousRender, AnOutputTheEngineCannotComputeDoesNotBlockItsQueue)
{
    openSample("bricks");
    GraphInstance& graph = instantiate();
    makeRenderer();
    mRenderer->push(graph);
    mRenderer->run(0, 0);
    // As if the linked binary lacked the output.
    impl().mStates[graph].mBinary->mOutputs[0].index = Details::GraphBinary::invalidIndex;
    mRecorder.clear();
    graph.getOutputs()[0]->flagAsDirty();
    ASSERT_TRUE(mRenderer->push(graph));
    // The synchronous run returns even though the engine cannot compute the output. No callback,
    // result or token is left for that output.
    mRenderer->run(0, 0);
    EXPECT_TRUE(mRecorder.calls().empty());
    EXPECT_FALSE(graph.getOutputs()[0]->grabResult());
    EXPECT_TRUE(graph.getOutputs()[0]->mRenderTokens.empty());
}

// Runs the render loop on a thread of its own, as a host offering its threads would.
class HostLoopCallbacks : public RecordingCallbacks
{
public:
    // Each offer starts a new thread that runs the loop, and the offer is accepted. The threads
    // are joined only in the destructor, so the test must reset the renderer before host goes out
    // of scope.
    bool runRenderProcess(void (*renderLoop)(void*), void* argument) override
    {
        mThreads.emplace_back(renderLoop, argument);
        return true;
    }

    ~HostLoopCallbacks() override
    {
        for (std::thread& thread : mThreads)
            thread.join();
    }

    std::vector<std::thread> mThreads;
};

TEST_F(SynchronousRender, AHostMayRunTheRenderLoop)
{
    openSample("bricks");
    GraphInstance& graph = instantiate();
    HostLoopCallbacks host;
    makeRenderer();
    // Set after makeRenderer and before any run, so every launch of the loop is offered to host.
    mRenderer->setRenderCallbacks(&host);
    mRenderer->push(graph);
    mRenderer->run(0, 0);
    // host is itself a RecordingCallbacks, so the calls are recorded there and not in mRecorder.
    EXPECT_EQ(host.calls().size(), graph.getOutputs().size());
    EXPECT_EQ(host.mThreads.size(), 1u);
    EXPECT_FALSE(impl().mThread.joinable()) << "no thread of the renderer's own";
    numeric<float>(graph, "roughness").setValue(0.5f);
    mRenderer->push(graph);
    mRenderer->run(0, 0);
    // A second run means a second launch and so a second thread.
    EXPECT_EQ(host.mThreads.size(), 2u) << "the loop ended when idle and was launched again";
    expectEngineMirrorsInstances();
    mRenderer.reset();
    // The renderer's end makes one more offer; a third thread takes it.
    EXPECT_EQ(host.mThreads.size(), 3u) << "launched once more to release the engine";
}

// An integration that cannot take the render loop: its runRenderProcess throws, as many times as
// told, then runs the loop inline (or, told so, lets the framework start its own thread).
class RefusingHostCallbacks : public RecordingCallbacks
{
public:
    // Each refusal throws and uses up one of mRefusals. After that it returns false, unless
    // mRunsLoops is set; then the loop runs inline on the calling thread and the call returns only
    // when the loop ends.
    bool runRenderProcess(void (*renderLoop)(void*), void* argument) override
    {
        if (mRefusals > 0)
        {
            --mRefusals;
            throw std::runtime_error("no thread for the render loop");
        }
        if (!mRunsLoops)
            return false;
        renderLoop(argument);
        return true;
    }

    // The number of throws left; tests set 1000 to refuse every offer they make.
    int mRefusals = 0;
    bool mRunsLoops = false;
};

// The exception of a runRenderProcess reaches the caller of the run, and the run's job stays
// launched: the next run, resume or flush launches the loop again, and it is computed.
TEST_F(SynchronousRender, ALoopTheIntegrationCouldNotTakeIsLaunchedAgain)
{
    struct Case
    {
        const char* name;
        std::function<void(Renderer&, GraphInstance& next)> call;
        // Instances whose outputs the call computes: the refused run's, and the next one's.
        std::size_t computed;
    };
    // The next launch computes the refused run. A run computes both instances (2); a flush, or a
    // resume and a flush, computes only the refused instance (1).
    const Case cases[] = {
        {"a synchronous run",
         [](Renderer& renderer, GraphInstance& next) {
             renderer.push(next);
             EXPECT_NE(renderer.run(0, 0), 0u);
         },
         2},
        {"an asynchronous run and a flush",
         [](Renderer& renderer, GraphInstance& next) {
             renderer.push(next);
             EXPECT_NE(renderer.run(Renderer::Run_Asynchronous, 0), 0u);
             renderer.flush();
         },
         2},
        {"a flush", [](Renderer& renderer, GraphInstance&) { renderer.flush(); }, 1},
        {"a resume and a flush",
         [](Renderer& renderer, GraphInstance&) {
             renderer.resume();
             renderer.flush();
         },
         1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        openSample("bricks");
        GraphInstance& refused = instantiate();
        GraphInstance& next = instantiate();
        ParvoraTest::Watchdog watchdog(c.name);
        RefusingHostCallbacks host;
        // Only the first offer throws. With mRunsLoops false, later offers return false and the
        // framework's own thread runs the loop.
        host.mRefusals = 1;
        makeRenderer();
        mRenderer->setRenderCallbacks(&host);
        mRenderer->push(refused);
        // The exception reaches run's caller, but the job stays launched for the case's call to
        // compute.
        EXPECT_THROW(mRenderer->run(0, 0), std::runtime_error);
        c.call(*mRenderer, next);
        EXPECT_EQ(host.calls().size(), c.computed * refused.getOutputs().size());
        // The refusal delays the run without failing it: no run is reported as failed.
        EXPECT_TRUE(host.failedRuns().empty());
        // Reset inside the loop so that host, a local of this iteration, outlives the renderer
        // that points to it.
        mRenderer.reset();
    }
}

// A renderer's end launches the loop once more (to end a launched job, and to release the engine),
// offered to the integration too: when its runRenderProcess throws there, the framework's own
// thread takes the loop, and the renderer ends.
TEST_F(SynchronousRender, AnEndTheIntegrationCouldNotTakeEndsOnTheFrameworksThread)
{
    for (const bool refusesEveryOffer : {false, true})
    {
        SCOPED_TRACE(refusesEveryOffer ? "the integration refuses every offer" : "the integration refuses the last");
        openSample("bricks");
        GraphInstance& graph = instantiate();
        ParvoraTest::Watchdog watchdog("a renderer's end refused by the integration");
        RefusingHostCallbacks host;
        host.mRunsLoops = true;
        // 1000 refusals outlast every offer the case makes; 0 lets the integration run the first
        // loop inline.
        host.mRefusals = refusesEveryOffer ? 1000 : 0;
        makeRenderer();
        mRenderer->setRenderCallbacks(&host);
        mRenderer->push(graph);
        if (refusesEveryOffer)
        {
            EXPECT_THROW(mRenderer->run(Renderer::Run_Asynchronous, 0), std::runtime_error);
        }
        else
        {
            mRenderer->run(0, 0);
            EXPECT_EQ(host.calls().size(), graph.getOutputs().size());
            EXPECT_FALSE(impl().mThread.joinable()) << "the integration ran the loop";
            // From here only the end's offer throws.
            host.mRefusals = 1;
        }
        // In both cases the end must finish; with every offer refused, the framework's thread
        // takes its loop.
        mRenderer.reset();
        EXPECT_TRUE(host.failedRuns().empty());
    }
}

// A launch the integration refused (a flush's launch to hand textures back, or an asynchronous
// run's) leaves nothing that holds up a later engine switch or the renderer's end. Every launch
// those two make runs: offered to the integration, and taken by the framework's own thread when it
// refuses again. The switch switches instead of passing the refusal on, and its loop computes the
// refused run once; the textures the refused flush was to hand back go back to the engine.
TEST_F(SynchronousRender, ASwitchOrAnEndAfterARefusedLaunchRunsEveryLaunchItMakes)
{
    enum class Refused
    {
        AFlushHandingTexturesBack,
        AnAsynchronousRun
    };
    const struct
    {
        const char* name;
        Refused refused;
    } launches[] = {
        {"a flush's launch to hand textures back is refused", Refused::AFlushHandingTexturesBack},
        {"an asynchronous run's launch is refused", Refused::AnAsynchronousRun},
    };
    const struct
    {
        const char* name;
        // Offers refused from the refused launch on: the switch's or the end's offers get the rest.
        int refusals;
    } integrations[] = {
        {"the integration takes the next offer", 1},
        {"the integration refuses the next offer too", 2},
        {"the integration refuses every offer", 1000},
    };
    // Twelve cases: two refused launches, times three integrations, times a switch or an end.
    for (const auto& launch : launches)
        for (const auto& integration : integrations)
            for (const bool switching : {true, false})
            {
                SCOPED_TRACE(switching ? "then an engine switch" : "then the renderer's end");
                SCOPED_TRACE(integration.name);
                SCOPED_TRACE(launch.name);
                openSample("bricks");
                GraphInstance& graph = instantiate();
                GraphInstance& refusedRun = instantiate();
                ParvoraTest::Watchdog watchdog(launch.name);
                RefusingHostCallbacks host;
                host.mRunsLoops = true;
                // Results stay in the tokens, so one can be taken below and dropped, which queues
                // its texture.
                host.mGrab = false;
                makeRenderer();
                mRenderer->setRenderCallbacks(&host);
                mRenderer->push(graph);
                mRenderer->run(0, 0);
                ASSERT_EQ(host.calls().size(), graph.getOutputs().size());
                host.clear();
                const void* queued = nullptr;
                if (launch.refused == Refused::AFlushHandingTexturesBack)
                {
                    RenderResultPtr result = graph.getOutputs()[0]->grabResult();
                    ASSERT_TRUE(result);
                    // The fixture's allocator watches this pixels pointer and records the thread
                    // that frees it.
                    queued = result->getTexture().pixels;
                    mCallbacks.watchFree(queued);
                    result.reset();
                    ASSERT_TRUE(engine().mReleasePending.load());
                    host.mRefusals = integration.refusals;
                    // The flush launches the loop to hand the texture back; refused, the flush
                    // throws and the texture stays queued.
                    EXPECT_THROW(mRenderer->flush(), std::runtime_error);
                    EXPECT_EQ(mCallbacks.watchedFreedOn(), std::thread::id()) << "still queued";
                }
                else
                {
                    host.mRefusals = integration.refusals;
                    mRenderer->push(refusedRun);
                    EXPECT_THROW(mRenderer->run(Renderer::Run_Asynchronous, 0), std::runtime_error);
                }
                if (switching)
                {
                    // The switch must succeed even when its own offers are refused: the old engine
                    // is released and the queued texture is freed.
                    EXPECT_TRUE(mRenderer->switchEngineLibrary(nullptr));
                    EXPECT_FALSE(engine().hasHandle()) << "the old engine was released";
                    if (queued != nullptr)
                    {
                        EXPECT_NE(mCallbacks.watchedFreedOn(), std::thread::id()) << "handed back by the switch";
                    }
                    std::vector<int> computed(refusedRun.getOutputs().size(), 0);
                    for (const RecordingCallbacks::Call& call : host.calls())
                        for (std::size_t j = 0; j < computed.size(); ++j)
                            computed[j] += call.output == refusedRun.getOutputs()[j].get() ? 1 : 0;
                    // The switch's loop computes the refused asynchronous run once. In the flush
                    // case refusedRun was never pushed, so nothing is computed for it.
                    const int expected = launch.refused == Refused::AnAsynchronousRun ? 1 : 0;
                    EXPECT_EQ(computed, std::vector<int>(computed.size(), expected)) << "the refused run's outputs";
                    // The renderer goes on with the new engine.
                    host.mRefusals = 0;
                    host.clear();
                    for (const OutputInstancePtr& output : graph.getOutputs())
                        output->flagAsDirty();
                    mRenderer->push(graph);
                    EXPECT_NE(mRenderer->run(0, 0), 0u);
                    EXPECT_EQ(host.calls().size(), graph.getOutputs().size());
                }
                // The end runs its own launches, so any texture still queued has been handed back
                // by the time reset returns.
                mRenderer.reset();
                if (queued != nullptr)
                {
                    EXPECT_NE(mCallbacks.watchedFreedOn(), std::thread::id()) << "handed back";
                }
                EXPECT_TRUE(host.failedRuns().empty());
            }
}

TEST_F(SynchronousRender, TextsAndImagesReachTheEngine)
{
    openSample("showcase");
    GraphInstance& graph = instantiate();
    makeRenderer();
    // A dynamic_cast on a reference throws if the type is wrong, so the inputs label and stencil
    // must be a string input and an image input.
    auto& label = dynamic_cast<InputInstanceString&>(*graph.getInputs()[ParvoraTest::inputIndex(graph, "label")]);
    auto& stencil = dynamic_cast<InputInstanceImage&>(*graph.getInputs()[ParvoraTest::inputIndex(graph, "stencil")]);
    // A 4 by 4 RGBA8 texture: 4 × 4 pixels × 4 bytes = 64 bytes, each 200.
    std::vector<unsigned char> pixels(4 * 4 * 4, 200);
    ParvexTexture_ texture{};
    texture.pixels = pixels.data();
    texture.width = 4;
    texture.height = 4;
    texture.format = ParvexPixelFormat_RGBA8;

    // Reads what the engine holds for one input. The instance's input index maps through the
    // linked binary to the engine's index. Up to 16 words come back, the count is clamped to 16,
    // and image receives the engine's texture record.
    auto engineInput = [&](const char* identifier, const ParvexTextureInput_** image) {
        const std::uint32_t index =
            impl().mStates[graph].mBinary->mInputs.at(ParvoraTest::inputIndex(graph, identifier)).index;
        std::vector<std::uint32_t> words(16, 0);
        std::uint32_t count = 0;
        EXPECT_EQ(pvxtestReadInput(engine().mHandle, index, words.data(), 16, &count, image), 0u);
        words.resize(std::min<std::size_t>(count, 16));
        return words;
    };

    // Two rounds, one text with non-ASCII bytes and one plain text. Each round makes a new image
    // from the same texture.
    for (const char* text : {"h\xC3\xA9", "plain"})
    {
        label.setString(string(text));
        shared_ptr<InputImage> image = InputImage::create(texture, 0);
        ASSERT_TRUE(image);
        stencil.setImage(image);
        mRecorder.clear();
        mRenderer->push(graph);
        mRenderer->run(0, 0);
        EXPECT_FALSE(mRecorder.calls().empty());
        const ParvexTextureInput_* record = nullptr;
        StringValue expected;
        decodeUtf8(string(text), expected);
        // The engine's words are compared with the decoded code points minus the last element that
        // decodeUtf8 produced.
        expected.pop_back();
        std::vector<std::uint32_t> codePoints = engineInput("label", &record);
        EXPECT_EQ(codePoints, std::vector<std::uint32_t>(expected.begin(), expected.end()));
        engineInput("stencil", &record);
        // The engine must hold the record of this round's image token, not the record of the image
        // it replaced.
        EXPECT_EQ(record, &image->getToken()->mTextureInput);
        EXPECT_EQ(impl().mStates[graph].mImages.mItems.size(), 1u) << "the freed slot is reused";
    }
    expectEngineMirrorsInstances();
}

class EngineSwitch : public ParvoraTest::RenderFixture
{
protected:
    // The fixture's teardown runs first, so no engine from a loaded library is in use when the
    // libraries close.
    void TearDown() override
    {
        RenderFixture::TearDown();
        for (void* library : mLibraries)
            dlclose(library);
    }

    // Each handle is kept for TearDown; a failed load is reported through dlerror.
    void* open(const char* path)
    {
        void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(library, nullptr) << dlerror();
        mLibraries.push_back(library);
        return library;
    }

    // Dirtying every output makes push answer true and the run report each output once, whichever
    // engine is current.
    void renderAgain(GraphInstance& graph)
    {
        for (const OutputInstancePtr& output : graph.getOutputs())
            output->flagAsDirty();
        mRecorder.clear();
        EXPECT_TRUE(mRenderer->push(graph));
        mRenderer->run(0, 0);
        EXPECT_EQ(mRecorder.calls().size(), graph.getOutputs().size());
        expectEngineMirrorsInstances();
    }

    std::vector<void*> mLibraries;
};

TEST_F(EngineSwitch, ToTheGpuLibraryByPathAndBackRefusingBrokenLibraries)
{
    openSample("bricks");
    GraphInstance& graph = instantiate();
    makeRenderer();
    // The engine in use before any switch reports id 2; the library at PARVEX_GPU_ENGINE_PATH
    // reports 1.
    EXPECT_EQ(mRenderer->getCurrentVersion().engineId, 2u);
    renderAgain(graph);

    ASSERT_TRUE(mRenderer->switchEngineLibrary(open(PARVEX_GPU_ENGINE_PATH)));
    EXPECT_EQ(mRenderer->getCurrentVersion().engineId, 1u);
    EXPECT_FALSE(engine().hasHandle()) << "the old engine was released";
    numeric<float>(graph, "roughness").setValue(0.3f);
    renderAgain(graph);

    // Both broken libraries are refused: the switch answers false, the id stays 1, and rendering
    // goes on with the current engine.
    EXPECT_FALSE(mRenderer->switchEngineLibrary(open(PARVEX_GPU_MISSING_NAME_PATH)));
    EXPECT_EQ(mRenderer->getCurrentVersion().engineId, 1u);
    renderAgain(graph);
    EXPECT_FALSE(mRenderer->switchEngineLibrary(open(PARVEX_GPU_OLD_INTERFACE_PATH)));
    EXPECT_EQ(mRenderer->getCurrentVersion().engineId, 1u);
    renderAgain(graph);

    // A nullptr switch returns to the engine that reported id 2.
    ASSERT_TRUE(mRenderer->switchEngineLibrary(nullptr));
    EXPECT_EQ(mRenderer->getCurrentVersion().engineId, 2u);
    renderAgain(graph);
}

TEST_F(EngineSwitch, AResultKeptAcrossASwitchGoesBackToTheLibraryThatMadeIt)
{
    openSample("bricks");
    GraphInstance& graph = instantiate();
    makeRenderer(open(PARVEX_GPU_ENGINE_PATH));
    EXPECT_EQ(mRenderer->getCurrentVersion().engineId, 1u);
    // Results stay in the tokens, so one can be kept across the switch.
    mRecorder.mGrab = false;
    mRenderer->push(graph);
    mRenderer->run(0, 0);
    RenderResultPtr kept = graph.getOutputs()[0]->grabResult();
    ASSERT_TRUE(kept);
    ASSERT_TRUE(mRenderer->switchEngineLibrary(nullptr));
    renderAgain(graph);
    // Released only after the switch; the flush then hands the texture back to the library that
    // made it.
    kept.reset();
    mRenderer->flush();
    // The fixture's teardown finds every texture block freed: the CPU engine would have refused
    // a texture of the GPU library.
}

TEST_F(EngineSwitch, UntakenResultsOfTheOldEngineAreDiscarded)
{
    openSample("bricks");
    GraphInstance& graph = instantiate();
    makeRenderer();
    // Results are left untaken, so the switch finds them still in the tokens.
    mRecorder.mGrab = false;
    mRenderer->push(graph);
    mRenderer->run(0, 0);
    ASSERT_TRUE(mRenderer->switchEngineLibrary(open(PARVEX_GPU_ENGINE_PATH)));
    for (const OutputInstancePtr& output : graph.getOutputs())
    {
        EXPECT_FALSE(output->grabResult());
        EXPECT_TRUE(output->mRenderTokens.empty());
    }
    // The switch also leaves the state table empty.
    EXPECT_TRUE(impl().mStates.mInstances.empty());
}

} // namespace
