#include "renderfixture.h"

#include <parvex/framework/renderer.h>

#include "renderjob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{

using namespace Parvora;
using ParvoraTest::numeric;
using ParvoraTest::RecordingCallbacks;

class LatchedRender : public ParvoraTest::RenderFixture
{
protected:
    void SetUp() override
    {
        openSample("bricks");
        mGraph = &instantiate();
        makeRenderer();
        // A first run links, so that later runs compute through the latch.
        mRenderer->push(*mGraph);
        mRenderer->run(0, 0);
        mRecorder.clear();
    }

    void TearDown() override
    {
        // A test that failed before releasing leaves the render thread held.
        pvxtestLatchRelease();
        pvxtestFailNextHandleInit(0);
        RenderFixture::TearDown();
    }

    // Launches an asynchronous run of every output and waits until the engine holds it before its
    // first output (mHeld). Released, the engine finishes that output before it heeds a stop.
    unsigned int launchComputing()
    {
        dirtyAll();
        pvxtestLatchArm();
        mRenderer->push(*mGraph);
        const unsigned int uid = mRenderer->run(0x1, 0);
        ParvexHandle_* handle = nullptr;
        std::uint32_t index = 0;
        EXPECT_EQ(pvxtestLatchWait(30000, &handle, &index), 0u) << "the run never reached the engine";
        EXPECT_EQ(handle, engine().mHandle);
        const auto& outputs = impl().mStates[*mGraph].mBinary->mOutputs;
        for (std::size_t i = 0; i < outputs.size(); ++i)
            if (outputs[i].index == index)
                mHeld = mGraph->getOutputs().at(i).get();
        EXPECT_NE(mHeld, nullptr) << "held at an output of the graph";
        return uid;
    }

    // Launches a run of another instance, then a run of every output of mGraph, and waits until the
    // engine holds the first one at its output: the second job is pulled into the engine, queued
    // behind that output, with nothing of it computed. Answers the second run's uid.
    unsigned int launchQueuedBehind(GraphInstance& other)
    {
        // Linked first: a job that needs a link ends its pass's span.
        mRenderer->push(other);
        mRenderer->run(0, 0);
        mRecorder.clear();
        for (const OutputInstancePtr& output : other.getOutputs())
            output->flagAsDirty();
        mRenderer->hold();
        mRenderer->push(other);
        mOther = mRenderer->run(0x1, 0);
        dirtyAll();
        mRenderer->push(*mGraph);
        const unsigned int uid = mRenderer->run(0x1, 0);
        pvxtestLatchArm();
        mRenderer->resume();
        EXPECT_EQ(pvxtestLatchWait(30000, nullptr, nullptr), 0u) << "the run never reached the engine";
        EXPECT_EQ(jobState(uid), Details::RenderJob::Computing) << "pulled into the engine";
        return uid;
    }

    Details::RenderJob::State jobState(unsigned int uid)
    {
        for (Details::RenderJob* job : impl().mJobs)
            if (job->mUid == uid)
                return job->mState;
        return Details::RenderJob::Building;
    }

    // Lets the held computation go on.
    void releaseLatch() { EXPECT_EQ(pvxtestLatchRelease(), 0u); }

    void dirtyAll()
    {
        for (const OutputInstancePtr& output : mGraph->getOutputs())
            output->flagAsDirty();
    }

    // How many times each output was reported computed for that run.
    std::map<OutputInstance*, int> computedBy(unsigned int run)
    {
        std::map<OutputInstance*, int> counts;
        for (const RecordingCallbacks::Call& call : mRecorder.calls())
            if (call.runUid == run)
                ++counts[call.output];
        return counts;
    }

    // A run uid per computed output: 'a', 'b', 'c' for the given runs.
    std::string order(unsigned int a, unsigned int b, unsigned int c = 0)
    {
        std::string result;
        for (const RecordingCallbacks::Call& call : mRecorder.calls())
            result += call.runUid == a ? 'a' : call.runUid == b ? 'b' : call.runUid == c ? 'c' : '?';
        return result;
    }

    // Re-created jobs that run after a newer job leave older values in the engine; a final
    // synchronous run brings the engine to the instance's values.
    void expectSettled()
    {
        dirtyAll();
        mRenderer->push(*mGraph);
        mRenderer->run(0, 0);
        expectEngineMirrorsInstances();
    }

    void changeRoughness()
    {
        numeric<float>(*mGraph, "roughness").setValue(numeric<float>(*mGraph, "roughness").getValue() + 0.0625f);
    }

    GraphInstance* mGraph = nullptr;
    OutputInstance* mHeld = nullptr;
    unsigned int mOther = 0;
};

TEST_F(LatchedRender, FirstWithAComputingJobCancelsAndRecreatesIt)
{
    const unsigned int a = launchComputing();
    changeRoughness();
    mRenderer->push(*mGraph);
    const unsigned int b = mRenderer->run(0x5, 0);
    EXPECT_FALSE(mRenderer->isPending(a)) << "cancelled";
    releaseLatch();
    mRenderer->flush();
    // The output in progress completes under a; b follows, then a re-created with the other four.
    EXPECT_EQ(order(a, b), "abaaaa");
    ASSERT_FALSE(mRecorder.calls().empty());
    EXPECT_EQ(mRecorder.calls()[0].output, mHeld);
    const std::map<OutputInstance*, int> computed = computedBy(a);
    EXPECT_EQ(computed.size(), mGraph->getOutputs().size());
    for (const auto& entry : computed)
        EXPECT_EQ(entry.second, 1) << "each output of a once: " << entry.first->mDesc.mIdentifier.c_str();
    expectSettled();
}

TEST_F(LatchedRender, PendingOnlyLeavesTheComputingJobAlone)
{
    const unsigned int a = launchComputing();
    changeRoughness();
    mRenderer->push(*mGraph);
    const unsigned int b = mRenderer->run(0x1, 0);
    changeRoughness();
    numeric<float>(*mGraph, "mortar_width").setValue(0.09f);
    mRenderer->push(*mGraph);
    const unsigned int c = mRenderer->run(0xD, 0);
    EXPECT_TRUE(mRenderer->isPending(a)) << "left alone";
    EXPECT_FALSE(mRenderer->isPending(b)) << "cancelled and re-created after the new job";
    releaseLatch();
    mRenderer->flush();
    // a computes everything; c the four outputs its two inputs alter; b is re-created with its one
    // output after c.
    EXPECT_EQ(order(a, b, c), "aaaaaccccb");
    expectSettled();
}

TEST_F(LatchedRender, CancellingTheComputingJobComputesNothing)
{
    const unsigned int a = launchComputing();
    EXPECT_TRUE(mRenderer->isPending(a));
    EXPECT_TRUE(mRenderer->cancel(a));
    releaseLatch();
    mRenderer->flush();
    // Only the output in progress completes, and a cancelled run hands out no result.
    const std::vector<RecordingCallbacks::Call> calls = mRecorder.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].output, mHeld);
    EXPECT_EQ(calls[0].runUid, a);
    EXPECT_FALSE(calls[0].grabbed);
    for (const OutputInstancePtr& output : mGraph->getOutputs())
        EXPECT_FALSE(output->grabResult());
    EXPECT_EQ(impl().mCurrentJob, nullptr);
}

TEST_F(LatchedRender, HoldStopsTheComputationUntilResume)
{
    const unsigned int a = launchComputing();
    mRenderer->hold();
    releaseLatch();
    // The loop goes idle with the job unfinished; a wait returns since the renderer is held.
    impl().waitRender();
    // The engine stops after the output in progress.
    ASSERT_EQ(mRecorder.calls().size(), 1u);
    EXPECT_EQ(mRecorder.calls()[0].output, mHeld);
    EXPECT_TRUE(mRenderer->isPending(a));
    mRenderer->resume();
    mRenderer->flush();
    EXPECT_EQ(mRecorder.calls().size(), mGraph->getOutputs().size());
    EXPECT_EQ(computedBy(a).size(), mGraph->getOutputs().size()) << "each output once";
    EXPECT_FALSE(mRenderer->isPending(a));
}

TEST_F(LatchedRender, CancellingAJobTheEngineHasQueuedComputesNothingOfIt)
{
    GraphInstance& other = instantiate();
    const unsigned int a = launchQueuedBehind(other);
    EXPECT_TRUE(mRenderer->cancel(a));
    releaseLatch();
    mRenderer->flush();
    EXPECT_TRUE(computedBy(a).empty());
    EXPECT_EQ(computedBy(mOther).size(), other.getOutputs().size()) << "the other run is left alone";
    for (const OutputInstancePtr& output : mGraph->getOutputs())
        EXPECT_FALSE(output->grabResult());
    EXPECT_EQ(impl().mCurrentJob, nullptr);
}

TEST_F(LatchedRender, HoldKeepsAJobTheEngineHasQueuedUncomputedUntilResume)
{
    GraphInstance& other = instantiate();
    const unsigned int a = launchQueuedBehind(other);
    mRenderer->hold();
    releaseLatch();
    impl().waitRender();
    EXPECT_EQ(computedBy(mOther).size(), 1u) << "the engine stops after the output in progress";
    EXPECT_TRUE(computedBy(a).empty());
    EXPECT_TRUE(mRenderer->isPending(a));
    mRenderer->resume();
    mRenderer->flush();
    EXPECT_EQ(computedBy(mOther).size(), other.getOutputs().size());
    EXPECT_EQ(computedBy(a).size(), mGraph->getOutputs().size());
    EXPECT_FALSE(mRenderer->isPending(a));
    expectEngineMirrorsInstances();
}

// A job whose input jobs wait in the engine behind another job's output when a cancel, a cancel of
// the chain, a replacing run, a run that goes first or a hold meets it. It pushes new values, then
// the instance again with nothing changed (a batch without inputs). Whatever the engine dropped, it
// never took: the next run brings the values, and computes from them.
TEST_F(LatchedRender, NoValueOfAJobInTheEngineIsLostToACancelReplaceOrHold)
{
    struct Case
    {
        const char* name;
        std::function<void(Renderer&, GraphInstance& other, unsigned int job)> act;
    };
    auto again = [](Renderer& renderer, GraphInstance& other, unsigned int flags) {
        for (const OutputInstancePtr& output : other.getOutputs())
            output->flagAsDirty();
        renderer.push(other);
        renderer.run(flags, 0);
    };
    const Case cases[] = {
        {"cancel", [](Renderer& r, GraphInstance&, unsigned int job) { EXPECT_TRUE(r.cancel(job)); }},
        {"cancel all", [](Renderer& r, GraphInstance&, unsigned int) { EXPECT_TRUE(r.cancelAll()); }},
        {"replace", [again](Renderer& r, GraphInstance& other, unsigned int) { again(r, other, 0x3); }},
        {"replace the pending ones", [again](Renderer& r, GraphInstance& other, unsigned int) { again(r, other, 0xB); }},
        {"first", [again](Renderer& r, GraphInstance& other, unsigned int) { again(r, other, 0x5); }},
        {"hold", [](Renderer& r, GraphInstance&, unsigned int) { r.hold(); }},
    };
    GraphInstance& other = instantiate();
    mRenderer->push(other);
    mRenderer->run(0, 0);
    auto& mortar = numeric<float>(*mGraph, "mortar_width");
    float width = 0.01f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mRecorder.clear();
        mRenderer->hold();
        for (const OutputInstancePtr& output : other.getOutputs())
            output->flagAsDirty();
        mRenderer->push(other);
        mRenderer->run(0x1, 0);
        changeRoughness();
        width += 0.01f;
        mortar.setValue(width);
        dirtyAll();
        mRenderer->push(*mGraph);
        dirtyAll();
        mRenderer->push(*mGraph);
        const unsigned int job = mRenderer->run(0x1, 0);
        pvxtestLatchArm();
        mRenderer->resume();
        ASSERT_EQ(pvxtestLatchWait(30000, nullptr, nullptr), 0u) << "the runs never reached the engine";
        ASSERT_EQ(jobState(job), Details::RenderJob::Computing) << "pulled into the engine";
        c.act(*mRenderer, other, job);
        releaseLatch();
        mRenderer->resume();
        mRenderer->flush();

        expectNextRunComputesFromTheInstance(*mGraph);
        EXPECT_TRUE(mRecorder.failedRuns().empty());
    }
}

// A job cancelled before the pass that pulls it: the pass queues its inputs behind the one output
// of the job before it, and a hold stops the engine right after that output. The cancelled job (a
// push of new values, then a push with nothing changed) is passed with its input jobs never run:
// the next run still brings its values.
TEST_F(LatchedRender, ACancelledJobWhoseInputJobsNeverRanLosesNoValue)
{
    GraphInstance& other = instantiate();
    mRenderer->push(other);
    mRenderer->run(0, 0);
    mRenderer->hold();
    other.getOutputs()[0]->flagAsDirty();
    mRenderer->push(other);
    mRenderer->run(0x1, 0);
    changeRoughness();
    numeric<float>(*mGraph, "mortar_width").setValue(0.07f);
    dirtyAll();
    mRenderer->push(*mGraph);
    dirtyAll();
    mRenderer->push(*mGraph);
    const unsigned int job = mRenderer->run(0x1, 0);
    EXPECT_TRUE(mRenderer->cancel(job));
    pvxtestLatchArm();
    mRenderer->resume();
    ASSERT_EQ(pvxtestLatchWait(30000, nullptr, nullptr), 0u) << "the other run never reached the engine";
    mRenderer->hold();
    releaseLatch();
    impl().waitRender();
    mRenderer->resume();
    mRenderer->flush();

    expectNextRunComputesFromTheInstance(*mGraph);
}

TEST_F(LatchedRender, ARunThatGoesFirstAndFailsLeavesTheRecreatedJobToComputeInTheOldHandle)
{
    // b brings a second material (a relink) and re-creates the computing a behind it. The relink
    // fails: b alone is reported failed, and the re-created a, which needs no link, computes in the
    // old handle from b's values of the first material (it runs behind b).
    changeRoughness();
    const unsigned int a = launchComputing();
    openSample("showcase");
    GraphInstance& second = instantiate();
    numeric<int>(second, "cells").setValue(3);
    changeRoughness();
    mRenderer->push(*mGraph);
    mRenderer->push(second);
    ParvexHandle_* handle = engine().mHandle;
    const unsigned int b = mRenderer->run(0x5, 0);
    EXPECT_FALSE(mRenderer->isPending(a)) << "cancelled";
    EXPECT_TRUE(mRenderer->isPending(b));
    const std::vector<ParvoraTest::Pixels> expected = ParvoraTest::referencePixels(*mGraph);
    pvxtestFailNextHandleInit(Parvex_ErrorBadBinary);
    releaseLatch();
    mRenderer->flush();

    EXPECT_EQ(mRecorder.failedRuns(), std::vector<unsigned int>{b});
    EXPECT_EQ(engine().mHandle, handle) << "the old handle stays";
    EXPECT_EQ(computedBy(b).size(), 0u);
    std::map<OutputInstance*, int> computed = computedBy(a);
    for (const OutputInstancePtr& output : mGraph->getOutputs())
        EXPECT_EQ(computed[output.get()], 1) << output->mDesc.mIdentifier.c_str();
    for (const RecordingCallbacks::Call& call : mRecorder.calls())
    {
        if (call.output == mHeld)
            continue;
        const std::size_t j = std::size_t(std::find_if(mGraph->getOutputs().begin(), mGraph->getOutputs().end(),
                                                       [&](const OutputInstancePtr& o) { return o.get() == call.output; }) -
                                          mGraph->getOutputs().begin());
        EXPECT_EQ(call.pixels, expected.at(j)) << "the re-created a computes from b's values";
    }
    EXPECT_TRUE(impl().mRecreatedJobs.empty());
    EXPECT_TRUE(impl().mFailedJobs.empty());
    for (const OutputInstancePtr& output : second.getOutputs())
        EXPECT_TRUE(output->mDirty) << "left for the next run: " << output->mDesc.mIdentifier.c_str();

    mRecorder.clear();
    mRenderer->push(*mGraph);
    mRenderer->push(second);
    const unsigned int next = mRenderer->run(0, 0);
    EXPECT_NE(engine().mHandle, handle);
    computed = computedBy(next);
    for (const OutputInstancePtr& output : second.getOutputs())
        EXPECT_EQ(computed[output.get()], 1) << output->mDesc.mIdentifier.c_str();
    for (GraphInstance* graph : {mGraph, &second})
        for (const OutputInstancePtr& output : graph->getOutputs())
            EXPECT_FALSE(output->mDirty) << output->mDesc.mIdentifier.c_str();
    expectEngineHoldsInstance(*mGraph);
    expectEngineHoldsInstance(second);
}

class FailingLink : public ParvoraTest::RenderFixture
{
protected:
    void TearDown() override
    {
        // A failure no link took must not reach a later test.
        pvxtestFailNextHandleInit(0);
        RenderFixture::TearDown();
    }
};

TEST_F(FailingLink, KeepsTheOldHandleAndLeavesTheRunsOutputsDirty)
{
    openSample("bricks");
    GraphInstance& first = instantiate();
    makeRenderer();
    mRenderer->push(first);
    mRenderer->run(0, 0);
    ParvexHandle_* handle = engine().mHandle;
    ASSERT_NE(handle, nullptr);

    openSample("showcase");
    GraphInstance& second = instantiate();
    numeric<float>(first, "roughness").setValue(0.375f);
    mRecorder.clear();
    pvxtestFailNextHandleInit(Parvex_ErrorBadBinary);
    mRenderer->push(first);
    mRenderer->push(second);
    EXPECT_NE(mRenderer->run(0, 0), 0u);
    EXPECT_TRUE(mRecorder.calls().empty()) << "nothing is reported computed";
    EXPECT_EQ(engine().mHandle, handle) << "the old handle stays";
    for (const OutputInstancePtr& output : first.getOutputs())
        EXPECT_EQ(output->mDirty, output->mDesc.mIdentifier == std::string("roughness"))
            << output->mDesc.mIdentifier.c_str();
    for (const OutputInstancePtr& output : second.getOutputs())
        EXPECT_TRUE(output->mDirty);
    EXPECT_EQ(first.getOutputs()[0]->grabResult(), nullptr);

    mRenderer->push(first);
    mRenderer->push(second);
    mRenderer->run(0, 0);
    EXPECT_NE(engine().mHandle, handle);
    EXPECT_EQ(mRecorder.calls().size(), 1 + second.getOutputs().size());
    expectEngineMirrorsInstances();
}

TEST_F(FailingLink, AFirstLinkThatFailsLeavesEverythingForTheNextRun)
{
    openSample("showcase");
    GraphInstance& graph = instantiate();
    makeRenderer();
    auto& label = dynamic_cast<InputInstanceString&>(*graph.getInputs()[ParvoraTest::inputIndex(graph, "label")]);
    label.setString(string("first"));
    pvxtestFailNextHandleInit(Parvex_ErrorBadBinary);
    mRenderer->push(graph);
    mRenderer->run(0, 0);
    EXPECT_FALSE(engine().hasHandle());
    EXPECT_TRUE(mRecorder.calls().empty());
    for (const OutputInstancePtr& output : graph.getOutputs())
        EXPECT_TRUE(output->mDirty);

    mRenderer->push(graph);
    mRenderer->run(0, 0);
    EXPECT_EQ(mRecorder.calls().size(), graph.getOutputs().size());
    expectEngineHoldsInstance(graph);
}

} // namespace
