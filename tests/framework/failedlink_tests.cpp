// After a link whose engine handle cannot be made, the next successful run brings the engine to
// the instances' values: every input (numbers, texts, images) and every output format.

#include "renderfixture.h"

#include <parvex/framework/renderer.h>

#include "renderjob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{

using namespace Parvora;
using ParvoraTest::inputIndex;
using ParvoraTest::numeric;
using ParvoraTest::RecordingCallbacks;

// Counting callbacks that switch the render cache on and record the keys the engine evicts.
class CacheRecorder : public ParvoraTest::CountingCallbacks
{
public:
    unsigned int getEnabledMask() const override { return 1; }
    void renderCacheEvict(std::uint64_t key, const void*, std::size_t) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mEvicted.push_back(key);
    }

    std::vector<std::uint64_t> evicted()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mEvicted;
    }

private:
    std::mutex mMutex;
    std::vector<std::uint64_t> mEvicted;
};

// Holds the render thread inside the report of a failed run until released.
class ReportGate
{
public:
    // Called on the render thread from the report: waits there until release().
    void hold()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mReported = true;
        mChanged.notify_all();
        mChanged.wait(lock, [this] { return mReleased; });
    }

    void waitReported()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait(lock, [this] { return mReported; });
    }

    void release()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mReleased = true;
        mChanged.notify_all();
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mReported = false;
    bool mReleased = false;
};

class FailedLinkRecovery : public ParvoraTest::RenderFixture
{
public:
    // Public: the case tables reach them through the fixture.
    void TearDown() override
    {
        // A hook no run took must not reach a later test.
        pvxtestLatchRelease();
        pvxtestFailNextHandleInit(0);
        RenderFixture::TearDown();
        EXPECT_EQ(mCache.live(), 0u) << "renderer, result or texture blocks leaked";
    }

    // The noise graph of the showcase with an image, a text and numbers away from their defaults,
    // linked and computed; the package's second graph is instantiated but never pushed.
    void setUpLinked()
    {
        openSample("showcase");
        mGraph = &instantiate();
        mAdded = mInstances.back().get();
        ASSERT_NE(mAdded, mGraph);
        stencil().setImage(ParvoraTest::greyImage(200));
        label().setString(string("first"));
        numeric<int>(*mGraph, "cells").setValue(5);
        makeRenderer();
        mRenderer->push(*mGraph);
        mRenderer->run(0, 0);
        ASSERT_NE(engine().mHandle, nullptr);
        expectEngineHoldsInstance(*mGraph);
        mRecorder.clear();
    }

    // A run that needs a relink (it brings the second graph, or a format change) and whose new
    // handle cannot be made: it is reported failed. An asynchronous one returns at once; the test
    // waits until the loop is idle, which recovers nothing (the caller's next run or flush does).
    void failingRun(bool withAdded = true, bool asynchronous = false)
    {
        ParvexHandle_* handle = engine().mHandle;
        mRecorder.clear();
        pvxtestFailNextHandleInit(Parvex_ErrorBadBinary);
        mRenderer->push(*mGraph);
        if (withAdded)
            mRenderer->push(*mAdded);
        const unsigned int run = mRenderer->run(asynchronous ? unsigned(Renderer::Run_Asynchronous) : 0u, 0);
        if (asynchronous)
            impl().waitRender();
        EXPECT_EQ(engine().mHandle, handle) << "the old handle stays";
        EXPECT_TRUE(mRecorder.calls().empty()) << "nothing is reported computed";
        EXPECT_EQ(mRecorder.failedRuns(), std::vector<unsigned int>{run}) << "the run is reported failed";
    }

    // A run of the graph (and the second one); answers how many times each output was reported
    // computed.
    std::map<OutputInstance*, int> nextRun(bool withAdded = true)
    {
        mRecorder.clear();
        mRenderer->push(*mGraph);
        if (withAdded)
            mRenderer->push(*mAdded);
        const unsigned int run = mRenderer->run(0, 0);
        std::map<OutputInstance*, int> computed;
        for (const RecordingCallbacks::Call& call : mRecorder.calls())
            if (call.runUid == run)
                ++computed[call.output];
        return computed;
    }

    InputInstanceImage& stencil()
    {
        return dynamic_cast<InputInstanceImage&>(*mGraph->getInputs()[inputIndex(*mGraph, "stencil")]);
    }

    InputInstanceString& label()
    {
        return dynamic_cast<InputInstanceString&>(*mGraph->getInputs()[inputIndex(*mGraph, "label")]);
    }

    void overrideFormat(GraphInstance& graph, const char* identifier, int format)
    {
        OutputFormat override;
        override.format = format;
        output(graph, identifier).overrideFormat(override);
    }

    OutputInstance& output(GraphInstance& graph, const char* identifier)
    {
        for (const OutputInstancePtr& o : graph.getOutputs())
            if (o->mDesc.mIdentifier == std::string(identifier))
                return *o;
        throw std::runtime_error(identifier);
    }

    // Installed for the whole test, so that every block goes through it.
    CacheRecorder mCache;
    ParvoraTest::ScopedCallbacks mInstallCache{mCache};
    GraphInstance* mGraph = nullptr;
    GraphInstance* mAdded = nullptr;
};

// Each case changes the instances before a run whose relink fails; the run after it must bring
// every value and format of both graphs into the engine and compute every output the failed run
// asked for.
TEST_F(FailedLinkRecovery, TheNextRunBringsTheEngineToTheInstances)
{
    struct Case
    {
        const char* name;
        std::function<void(FailedLinkRecovery&)> change;
        // The failed run also brings the second graph (a relink whatever else changed).
        bool withAdded;
        // The failed run is asynchronous, and the caller pushes the next job (asking for every
        // output again) before the run that recovers the failed one.
        bool pushedBeforeRecovery = false;
    };
    const Case cases[] = {
        // The engine kept the record of the image the framework then freed, and the stencil
        // output read it after the next relink.
        {"image cleared", [](FailedLinkRecovery& t) { t.stencil().setImage(shared_ptr<InputImage>()); }, true},
        {"image replaced", [](FailedLinkRecovery& t) { t.stencil().setImage(ParvoraTest::greyImage(40)); }, true},
        // The mirror went back to the default while the engine kept 5.
        {"value back to default", [](FailedLinkRecovery& t) { numeric<int>(*t.mGraph, "cells").setValue(8); }, true},
        {"value changed", [](FailedLinkRecovery& t) { numeric<int>(*t.mGraph, "cells").setValue(12); }, true},
        {"text back to default", [](FailedLinkRecovery& t) { t.label().setString(string("Parvex")); }, true},
        {"text changed", [](FailedLinkRecovery& t) { t.label().setString(string("second \xC3\xA9")); }, true},
        // The override alone asks for the relink: the next run must relink for it.
        {"format override", [](FailedLinkRecovery& t) { t.overrideFormat(*t.mGraph, "noise", ParvexPixelFormat_L16); },
         false},
        {"format override with a new graph",
         [](FailedLinkRecovery& t) { t.overrideFormat(*t.mGraph, "noise", ParvexPixelFormat_L16); }, true},
        {"override removed",
         [](FailedLinkRecovery& t) {
             t.overrideFormat(*t.mGraph, "mask", ParvexPixelFormat_L8);
             t.nextRun(false);
             t.output(*t.mGraph, "mask").mFormatOverridden = false;
             t.output(*t.mGraph, "mask").flagAsDirty();
         },
         false},
        {"new graph with its own values",
         [](FailedLinkRecovery& t) {
             numeric<float>(*t.mAdded, "direction").setValue(0.5f);
             t.overrideFormat(*t.mAdded, "ramp", ParvexPixelFormat_RGB8);
         },
         true},
        // The next job was built against values the failed run never brought: it computed with
        // cells 5 while the instance held 12.
        {"next job pushed before the recovery (asynchronous)",
         [](FailedLinkRecovery& t) { numeric<int>(*t.mGraph, "cells").setValue(12); }, true, true},
        {"text, next job pushed before the recovery (asynchronous)",
         [](FailedLinkRecovery& t) { t.label().setString(string("second \xC3\xA9")); }, true, true},
        {"image, next job pushed before the recovery (asynchronous)",
         [](FailedLinkRecovery& t) { t.stencil().setImage(ParvoraTest::greyImage(40)); }, true, true},
        {"format override, next job pushed before the recovery (asynchronous)",
         [](FailedLinkRecovery& t) { t.overrideFormat(*t.mGraph, "noise", ParvexPixelFormat_L16); }, false, true},
        {"everything of both graphs, next job pushed before the recovery (asynchronous)",
         [](FailedLinkRecovery& t) {
             numeric<int>(*t.mGraph, "cells").setValue(12);
             t.label().setString(string("third"));
             t.stencil().setImage(shared_ptr<InputImage>());
             t.overrideFormat(*t.mGraph, "mask", ParvexPixelFormat_L8);
             numeric<float>(*t.mAdded, "direction").setValue(0.25f);
         },
         true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        setUpLinked();
        if (HasFatalFailure())
            return;
        c.change(*this);
        std::vector<OutputInstance*> asked;
        for (GraphInstance* graph : {mGraph, mAdded})
            for (const OutputInstancePtr& o : graph->getOutputs())
                if (o->mDirty)
                    asked.push_back(o.get());
        failingRun(c.withAdded, c.pushedBeforeRecovery);
        if (c.pushedBeforeRecovery)
        {
            for (GraphInstance* graph : {mGraph, mAdded})
                for (const OutputInstancePtr& o : graph->getOutputs())
                    o->flagAsDirty();
        }
        else
        {
            for (OutputInstance* o : asked)
                EXPECT_TRUE(o->mDirty) << "left for the next run: " << o->mDesc.mIdentifier.c_str();
        }

        ParvexHandle_* handle = engine().mHandle;
        std::map<OutputInstance*, int> computed = nextRun(c.withAdded);
        EXPECT_NE(engine().mHandle, handle) << "the next run links";
        for (OutputInstance* o : asked)
            EXPECT_EQ(computed[o], c.withAdded || &o->mParentGraph == mGraph ? 1 : 0)
                << "computed by the next run: " << o->mDesc.mIdentifier.c_str();
        expectEngineHoldsInstance(*mGraph);
        if (c.withAdded)
            expectEngineHoldsInstance(*mAdded);

        // A further run with nothing changed computes nothing and keeps every value.
        mRecorder.clear();
        mRenderer->push(*mGraph);
        mRenderer->run(0, 0);
        EXPECT_TRUE(mRecorder.calls().empty());
        expectEngineHoldsInstance(*mGraph);

        mRenderer.reset();
        mInstances.clear();
        mPackages.clear();
    }
}

// The caller pushes the instance twice after a failed run, changing cells in between: the first
// push computes from 12 (the instance's value when it was pushed, which the failed run never
// brought), the second from 13.
TEST_F(FailedLinkRecovery, EachPushOfTheNextJobComputesFromItsOwnValues)
{
    setUpLinked();
    numeric<int>(*mGraph, "cells").setValue(12);
    failingRun(true, true);
    std::vector<ParvoraTest::Pixels> expected;
    auto pushEveryOutput = [&] {
        for (const OutputInstancePtr& o : mGraph->getOutputs())
            o->flagAsDirty();
        mRenderer->push(*mGraph);
        expected.push_back(ParvoraTest::referencePixels(*mGraph).at(0));
    };
    mRecorder.clear();
    pushEveryOutput();
    numeric<int>(*mGraph, "cells").setValue(13);
    pushEveryOutput();
    const unsigned int run = mRenderer->run(0, 0);
    std::vector<ParvoraTest::Pixels> noise;
    for (const RecordingCallbacks::Call& call : mRecorder.calls())
        if (call.runUid == run && call.output == &output(*mGraph, "noise"))
            noise.push_back(call.pixels);
    EXPECT_EQ(noise, expected) << "noise from cells 12, then from cells 13";
    EXPECT_TRUE(mRecorder.failedRuns().empty()) << "only the failed run is reported failed";
    expectEngineHoldsInstance(*mGraph);
}

// Two links fail in a row, the second one on a value the first one left stale; the engine still
// holds the values it took before both, and gets the instance's after the next run.
TEST_F(FailedLinkRecovery, TwoFailedLinksInARow)
{
    setUpLinked();
    const ParvexTextureInput_* first = &stencil().getImage()->getToken()->mTextureInput;
    stencil().setImage(ParvoraTest::greyImage(90));
    numeric<int>(*mGraph, "cells").setValue(8);
    failingRun();
    // The image the engine holds is still alive: the engine's record is the first image's.
    const std::uint32_t index = impl().mStates[*mGraph].mBinary->mInputs.at(inputIndex(*mGraph, "stencil")).index;
    std::uint32_t count = 0;
    const ParvexTextureInput_* record = nullptr;
    ASSERT_EQ(pvxtestReadInput(engine().mHandle, index, nullptr, 0, &count, &record), 0u);
    EXPECT_EQ(record, first);
    stencil().setImage(shared_ptr<InputImage>());
    numeric<int>(*mGraph, "cells").setValue(5);
    failingRun();
    ASSERT_EQ(pvxtestReadInput(engine().mHandle, index, nullptr, 0, &count, &record), 0u);
    EXPECT_EQ(record, first);
    // cells is back at the value the engine holds, the stencil differs from it.
    nextRun();
    expectEngineHoldsInstance(*mGraph);
    expectEngineHoldsInstance(*mAdded);
}

// A job queued behind the failed one computes from its own values (cells 8, noise in L16), which
// the failed run never brought: its pass sends what the engine lacks. Only the failed run is
// reported; the run after it computes what the failed one asked for.
TEST_F(FailedLinkRecovery, AJobQueuedBehindAFailedRunComputesFromItsOwnValues)
{
    setUpLinked();
    mRenderer->hold();
    numeric<int>(*mGraph, "cells").setValue(8);
    mRenderer->push(*mGraph);
    mRenderer->push(*mAdded);
    const unsigned int b = mRenderer->run(0x1, 0);
    // c changes the format of an output b asks for: it cannot join b's link and follows it.
    overrideFormat(*mGraph, "noise", ParvexPixelFormat_L16);
    mRenderer->push(*mGraph);
    const std::vector<ParvoraTest::Pixels> expected = ParvoraTest::referencePixels(*mGraph);
    const unsigned int c = mRenderer->run(0x1, 0);
    pvxtestFailNextHandleInit(Parvex_ErrorBadBinary);
    mRenderer->resume();
    mRenderer->flush();
    EXPECT_EQ(mRecorder.failedRuns(), (std::vector<unsigned int>{b}));
    int noise = 0;
    for (const RecordingCallbacks::Call& call : mRecorder.calls())
    {
        EXPECT_EQ(call.runUid, c) << "b delivers nothing";
        if (call.output != &output(*mGraph, "noise"))
            continue;
        ++noise;
        EXPECT_EQ(call.pixels.format, ParvexPixelFormat_L16);
        EXPECT_EQ(call.pixels, expected.at(0)) << "noise from cells 8";
    }
    EXPECT_EQ(noise, 1);
    for (const OutputInstancePtr& o : mAdded->getOutputs())
        EXPECT_TRUE(o->mDirty) << "b's outputs are left for the next run: " << o->mDesc.mIdentifier.c_str();

    std::map<OutputInstance*, int> computed = nextRun();
    for (const OutputInstancePtr& o : mAdded->getOutputs())
        EXPECT_EQ(computed[o.get()], 1) << o->mDesc.mIdentifier.c_str();
    expectEngineHoldsInstance(*mGraph);
    expectEngineHoldsInstance(*mAdded);
}

// Jobs launched while a failed run is being reported (from inside the report, and after the loop
// passed it) compute from their own values: cells 8, which the failed run never brought, and a red
// tint. A caller that retries from the report gets images, not a cascade of failures.
TEST_F(FailedLinkRecovery, JobsLaunchedWhileAFailureIsReportedComputeFromTheirOwnValues)
{
    struct Case
    {
        const char* name;
        // The job is launched from inside the report (on the render thread); otherwise on this
        // thread while the render thread waits in the report.
        bool fromTheReport;
        // A further job is launched once the loop has passed the failed run, while it is held.
        bool laterJob;
    };
    const Case cases[] = {
        {"launched while the failure is reported", false, false},
        {"launched while the failure is reported, and after it", false, true},
        {"launched from inside the report", true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        setUpLinked();
        if (HasFatalFailure())
            return;
        ReportGate gate;
        // The noise each later job's values make, known before: a callback must not wait for a
        // renderer (the reference one) to render.
        std::map<unsigned int, ParvoraTest::Pixels> expected;
        std::vector<ParvoraTest::Pixels> later;
        const auto tint = Math::Vector4<float>(1.0f, 0.0f, 0.0f, 1.0f);
        const auto offset = Math::Vector2<float>(0.5f, 0.25f);
        {
            const shared_ptr<GraphInstance> made = GraphInstance::create(mGraph->shareDesc());
            GraphInstance& values = *made;
            ParvoraTest::copyValues(*mGraph, values);
            numeric<int>(values, "cells").setValue(8);
            numeric<Math::Vector4<float>>(values, "tint_a").setValue(tint);
            later.push_back(ParvoraTest::referencePixels(values).at(0));
            numeric<Math::Vector2<float>>(values, "offset").setValue(offset);
            later.push_back(ParvoraTest::referencePixels(values).at(0));
        }
        auto pushAndRun = [&] {
            mRenderer->push(*mGraph);
            const unsigned int uid = mRenderer->run(Renderer::Run_Asynchronous, 0);
            expected[uid] = later.at(expected.size());
            return uid;
        };
        mRecorder.mOnFailed = [&](unsigned int) {
            if (c.fromTheReport)
            {
                numeric<Math::Vector4<float>>(*mGraph, "tint_a").setValue(tint);
                pushAndRun();
                return;
            }
            gate.hold();
        };
        numeric<int>(*mGraph, "cells").setValue(8);
        pvxtestFailNextHandleInit(Parvex_ErrorBadBinary);
        mRenderer->push(*mGraph);
        mRenderer->push(*mAdded);
        const unsigned int failed = mRenderer->run(Renderer::Run_Asynchronous, 0);
        if (!c.fromTheReport)
        {
            gate.waitReported();
            // The render thread waits in the report: the failed run is not passed yet.
            numeric<Math::Vector4<float>>(*mGraph, "tint_a").setValue(tint);
            pushAndRun();
            if (c.laterJob)
                mRenderer->hold();
            gate.release();
            if (c.laterJob)
            {
                impl().waitRender();
                numeric<Math::Vector2<float>>(*mGraph, "offset").setValue(offset);
                pushAndRun();
                mRenderer->resume();
            }
        }
        mRenderer->flush();
        mRecorder.mOnFailed = nullptr;
        EXPECT_EQ(mRecorder.failedRuns(), std::vector<unsigned int>{failed});
        std::map<unsigned int, int> noise;
        for (const RecordingCallbacks::Call& call : mRecorder.calls())
        {
            EXPECT_NE(call.runUid, failed);
            if (call.output != &output(*mGraph, "noise"))
                continue;
            ++noise[call.runUid];
            EXPECT_EQ(call.pixels, expected[call.runUid]) << "noise of the job's own values";
        }
        for (const auto& job : expected)
            EXPECT_EQ(noise[job.first], 1) << "each later job delivers its noise";

        // The failed run's outputs are left dirty: the next run computes them from the instance's values.
        std::map<OutputInstance*, int> computed = nextRun();
        for (const OutputInstancePtr& o : mAdded->getOutputs())
            EXPECT_EQ(computed[o.get()], 1) << o->mDesc.mIdentifier.c_str();
        expectEngineHoldsInstance(*mGraph);
        expectEngineHoldsInstance(*mAdded);

        mRenderer.reset();
        mInstances.clear();
        mPackages.clear();
    }
}

// Thirty asynchronous runs, each of new cells, launched while the renderer is held; the eleventh
// also changes a format and its link fails. That run alone is reported failed; every other one delivers the noise of its own values
// (those after it in the new format, through a link of their own).
TEST_F(FailedLinkRecovery, OnlyTheRunWhoseLinkFailsFails)
{
    setUpLinked();
    OutputInstance& noise = output(*mGraph, "noise");
    std::map<unsigned int, ParvoraTest::Pixels> expected;
    unsigned int failed = 0;
    // Held while the reference renderers link: the armed failure is the eleventh run's.
    mRenderer->hold();
    for (int i = 0; i < 30; ++i)
    {
        numeric<int>(*mGraph, "cells").setValue(3 + i % 9);
        if (i == 10)
            overrideFormat(*mGraph, "noise", ParvexPixelFormat_L16);
        noise.flagAsDirty();
        mRenderer->push(*mGraph);
        const ParvoraTest::Pixels pixels = ParvoraTest::referencePixels(*mGraph).at(0);
        const unsigned int uid = mRenderer->run(Renderer::Run_Asynchronous, 0);
        if (i == 10)
            failed = uid;
        else
            expected[uid] = pixels;
    }
    pvxtestFailNextHandleInit(Parvex_ErrorBadBinary);
    mRenderer->resume();
    mRenderer->flush();
    EXPECT_EQ(mRecorder.failedRuns(), std::vector<unsigned int>{failed});
    std::map<unsigned int, int> delivered;
    for (const RecordingCallbacks::Call& call : mRecorder.calls())
    {
        ASSERT_EQ(call.output, &noise);
        ++delivered[call.runUid];
        EXPECT_EQ(call.pixels, expected[call.runUid]);
    }
    for (const auto& run : expected)
        EXPECT_EQ(delivered[run.first], 1) << "run " << std::hex << run.first;
    expectEngineHoldsInstance(*mGraph);
}

// A synchronous run after a run that changed a format and went without its link (cancelled,
// replaced, or failed and still being reported) delivers its images: its own link and pass
// succeed.
TEST_F(FailedLinkRecovery, ASynchronousRunAfterARunThatWentWithoutItsLinkDeliversItsImages)
{
    struct Case
    {
        const char* name;
        // How the run that changes the format goes: cancelled, replaced by the synchronous run,
        // or failed (its link) with the synchronous run launched while the failure is reported.
        enum { Cancelled, Replaced, Failed } how;
    };
    const Case cases[] = {{"cancelled", Case::Cancelled}, {"replaced", Case::Replaced}, {"failed", Case::Failed}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        setUpLinked();
        if (HasFatalFailure())
            return;
        ReportGate gate;
        mRecorder.mOnFailed = [&](unsigned int) { gate.hold(); };
        overrideFormat(*mGraph, "noise", ParvexPixelFormat_L16);
        if (c.how != Case::Failed)
            mRenderer->hold();
        else
            pvxtestFailNextHandleInit(Parvex_ErrorBadBinary);
        mRenderer->push(*mGraph);
        const unsigned int first = mRenderer->run(Renderer::Run_Asynchronous, 0);
        unsigned int flags = 0;
        if (c.how == Case::Cancelled)
        {
            EXPECT_TRUE(mRenderer->cancel(first));
        }
        if (c.how == Case::Replaced)
            flags = Renderer::Run_Replace;
        std::thread release;
        if (c.how == Case::Failed)
        {
            gate.waitReported();
            // Released once the synchronous run below is launched and waits.
            release = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                gate.release();
            });
        }
        numeric<int>(*mGraph, "cells").setValue(9);
        for (const OutputInstancePtr& o : mGraph->getOutputs())
            o->flagAsDirty();
        mRenderer->push(*mGraph);
        const std::vector<ParvoraTest::Pixels> expected = ParvoraTest::referencePixels(*mGraph);
        mRecorder.clear();
        const unsigned int run = mRenderer->run(flags, 0);
        if (release.joinable())
            release.join();
        mRecorder.mOnFailed = nullptr;
        EXPECT_TRUE(mRecorder.failedRuns().empty()) << "the synchronous run is not reported failed";
        const std::vector<int> computed = expectDeliveredPixels(*mGraph, expected, run);
        for (std::size_t j = 0; j < computed.size(); ++j)
            EXPECT_EQ(computed[j], 1) << "delivered by the synchronous run: "
                                      << mGraph->getOutputs()[j]->mDesc.mIdentifier.c_str();
        expectEngineHoldsInstance(*mGraph);

        mRenderer.reset();
        mInstances.clear();
        mPackages.clear();
    }
}

// A run whose link failed is replaced while its failure is being reported, before the loop passes
// it: the replacing run re-creates what it still wants (nothing of what failed), and the failed run
// is reported once.
TEST_F(FailedLinkRecovery, AFailedRunReplacedBeforeTheLoopPassesItIsReportedOnce)
{
    setUpLinked();
    ReportGate gate;
    mRecorder.mOnFailed = [&](unsigned int) { gate.hold(); };
    numeric<int>(*mGraph, "cells").setValue(8);
    pvxtestFailNextHandleInit(Parvex_ErrorBadBinary);
    mRenderer->push(*mGraph);
    mRenderer->push(*mAdded);
    const unsigned int failed = mRenderer->run(Renderer::Run_Asynchronous, 0);
    gate.waitReported();
    numeric<int>(*mGraph, "cells").setValue(9);
    output(*mGraph, "noise").flagAsDirty();
    mRenderer->push(*mGraph);
    const unsigned int replacing = mRenderer->run(Renderer::Run_Asynchronous | Renderer::Run_Replace, 0);
    gate.release();
    mRenderer->flush();
    mRecorder.mOnFailed = nullptr;
    EXPECT_EQ(mRecorder.failedRuns(), std::vector<unsigned int>{failed});
    for (const RecordingCallbacks::Call& call : mRecorder.calls())
        EXPECT_EQ(call.runUid, replacing);
    std::map<OutputInstance*, int> computed = nextRun();
    for (const OutputInstancePtr& o : mAdded->getOutputs())
        EXPECT_EQ(computed[o.get()], 1) << o->mDesc.mIdentifier.c_str();
    expectEngineHoldsInstance(*mGraph);
    expectEngineHoldsInstance(*mAdded);
}

// A run cancelled before the loop reaches it computes nothing: it makes no link (so a link that
// would fail is never tried) and it is never reported failed. The next run links and computes.
TEST_F(FailedLinkRecovery, ACancelledRunMakesNoLinkAndIsNeverReportedFailed)
{
    for (const bool linkWouldFail : {false, true})
    {
        SCOPED_TRACE(linkWouldFail ? "a link that would fail" : "a link that would succeed");
        setUpLinked();
        ParvexHandle_* handle = engine().mHandle;
        mRenderer->hold();
        if (linkWouldFail)
            pvxtestFailNextHandleInit(Parvex_ErrorBadBinary);
        mRenderer->push(*mAdded);
        const unsigned int cancelled = mRenderer->run(Renderer::Run_Asynchronous, 0);
        ASSERT_NE(cancelled, 0u);
        EXPECT_TRUE(mRenderer->cancel(cancelled));
        mRenderer->flush();
        EXPECT_TRUE(mRecorder.failedRuns().empty());
        EXPECT_TRUE(mRecorder.calls().empty());
        EXPECT_EQ(engine().mHandle, handle) << "the cancelled run linked";
        pvxtestFailNextHandleInit(0);
        for (const OutputInstancePtr& o : mAdded->getOutputs())
            o->flagAsDirty();
        std::map<OutputInstance*, int> computed = nextRun();
        for (const OutputInstancePtr& o : mAdded->getOutputs())
            EXPECT_EQ(computed[o.get()], 1) << o->mDesc.mIdentifier.c_str();
        mRenderer.reset();
        mInstances.clear();
        mPackages.clear();
    }
}

// A job pulled into the engine by an earlier pass goes on in the old handle when the link of a job
// queued behind it fails: only the later job is taken back.
TEST_F(FailedLinkRecovery, AJobAlreadyInTheEngineKeepsItsState)
{
    setUpLinked();
    for (const OutputInstancePtr& o : mGraph->getOutputs())
        o->flagAsDirty();
    numeric<int>(*mGraph, "cells").setValue(3);
    pvxtestLatchArm();
    mRenderer->push(*mGraph);
    const unsigned int a = mRenderer->run(0x1, 0);
    ASSERT_EQ(pvxtestLatchWait(30000, nullptr, nullptr), 0u) << "the run never reached the engine";
    // b brings the second graph (a relink) and a text change; it queues behind a.
    label().setString(string("queued"));
    mRenderer->push(*mGraph);
    mRenderer->push(*mAdded);
    const unsigned int b = mRenderer->run(0x1, 0);
    // The engine stops after the output in progress; a stays in the engine, unfinished.
    mRenderer->hold();
    EXPECT_EQ(pvxtestLatchRelease(), 0u);
    impl().waitRender();
    ASSERT_TRUE(mRenderer->isPending(a));
    ParvexHandle_* handle = engine().mHandle;

    // The resumed pass links a and b; the handle cannot be made. a computes its other outputs in
    // the old handle, which still reaches the render cache under the engine's key.
    pvxtestFailNextHandleInit(Parvex_ErrorBadBinary);
    pvxtestArmCacheEvict(1, 0x9000000Bu, nullptr, 0);
    mRenderer->resume();
    mRenderer->flush();
    EXPECT_EQ(engine().mHandle, handle) << "the old handle stays";
    std::map<OutputInstance*, int> byA;
    for (const RecordingCallbacks::Call& call : mRecorder.calls())
    {
        EXPECT_EQ(call.runUid, a) << "b computes nothing";
        ++byA[call.output];
    }
    EXPECT_EQ(byA.size(), mGraph->getOutputs().size()) << "a computes every output once";
    for (const auto& entry : byA)
        EXPECT_EQ(entry.second, 1) << entry.first->mDesc.mIdentifier.c_str();
    EXPECT_FALSE(mRenderer->isPending(b));
    EXPECT_EQ(mRecorder.failedRuns(), std::vector<unsigned int>{b}) << "only b's run is reported failed";
    EXPECT_EQ(mCache.evicted(), std::vector<std::uint64_t>{(std::uint64_t(engine().mInstanceUid) << 32) | 0x9000000Bu});
    EXPECT_TRUE(output(*mGraph, "mask").mDirty) << "the output b's text alters is left for the next run";
    for (const OutputInstancePtr& o : mAdded->getOutputs())
        EXPECT_TRUE(o->mDirty);

    std::map<OutputInstance*, int> computed = nextRun();
    EXPECT_EQ(computed[&output(*mGraph, "mask")], 1);
    expectEngineHoldsInstance(*mGraph);
    expectEngineHoldsInstance(*mAdded);
}

// A pass that fails after a job's inputs reached the engine (memory runs out while the next job
// links) flushes the engine and takes the job back: the engine may still hold the job's image, so
// the framework keeps it alive until the engine takes another value of that input.
TEST_F(FailedLinkRecovery, AnImageTheEngineTookBeforeAFailedPassOutlivesTheRecovery)
{
    setUpLinked();
    for (const OutputInstancePtr& o : mGraph->getOutputs())
        o->flagAsDirty();
    std::weak_ptr<InputImage> second;
    {
        shared_ptr<InputImage> image = ParvoraTest::greyImage(90);
        second = image;
        stencil().setImage(image);
    }
    // a: the new image's input job runs; the loop is held before a's outputs.
    pvxtestLatchArm();
    mRenderer->push(*mGraph);
    mRenderer->run(0x1, 0);
    ASSERT_EQ(pvxtestLatchWait(30000, nullptr, nullptr), 0u) << "the run never reached the engine";
    mRenderer->hold();
    pvxtestLatchRelease();
    impl().waitRender();
    // b needs a link; memory runs out on the render thread, and the pass fails.
    mRenderer->push(*mAdded);
    mRenderer->run(0x1, 0);
    mCache.failAfter(0, std::this_thread::get_id());
    mRenderer->resume();
    impl().waitRender();
    mCache.failAfter(-1);
    // d computes the stencil output; the run that pushes it recovers a.
    output(*mGraph, "stencil").flagAsDirty();
    mRenderer->hold();
    mRenderer->push(*mGraph);
    mRenderer->run(0x1, 0);
    stencil().setImage(ParvoraTest::greyImage(10));
    EXPECT_FALSE(second.expired()) << "the engine may hold the image a pushed";
    mRenderer->resume();
    mRenderer->flush();

    nextRun();
    expectEngineHoldsInstance(*mGraph);
    expectEngineHoldsInstance(*mAdded);
    EXPECT_TRUE(second.expired()) << "once the engine took another image, the old one goes";
}

// A streak of passes that each fail after the engine took a new stencil image (memory runs out
// while a later job links): the framework keeps alive the image the engine may still reference,
// one per input, not one per failed pass.
TEST_F(FailedLinkRecovery, AStreakOfFailedPassesHoldsOneImagePerInput)
{
    setUpLinked();
    std::vector<std::weak_ptr<InputImage>> images;
    for (int pass = 0; pass < 50; ++pass)
    {
        {
            shared_ptr<InputImage> image = ParvoraTest::greyImage(static_cast<unsigned char>(pass));
            images.push_back(image);
            stencil().setImage(image);
        }
        // a: the new image's input job runs; the loop is held before a's outputs and stops after
        // the first one.
        for (const OutputInstancePtr& o : mGraph->getOutputs())
            o->flagAsDirty();
        pvxtestLatchArm();
        mRenderer->push(*mGraph);
        mRenderer->run(Renderer::Run_Asynchronous, 0);
        ASSERT_EQ(pvxtestLatchWait(30000, nullptr, nullptr), 0u) << "the run never reached the engine";
        mRenderer->hold();
        pvxtestLatchRelease();
        impl().waitRender();
        // b needs a link; memory runs out on the render thread, and the pass fails.
        mRenderer->push(*mAdded);
        mRenderer->run(Renderer::Run_Asynchronous, 0);
        mCache.failAfter(0, std::this_thread::get_id());
        mRenderer->resume();
        impl().waitRender();
        mCache.failAfter(-1);
    }
    mRenderer->flush();
    std::size_t alive = 0;
    for (const std::weak_ptr<InputImage>& image : images)
        alive += image.expired() ? 0 : 1;
    EXPECT_EQ(alive, 1u) << "images held after 50 failed passes";
    EXPECT_FALSE(images.back().expired()) << "the engine holds the last one";

    nextRun();
    expectEngineHoldsInstance(*mGraph);
    expectEngineHoldsInstance(*mAdded);
}

} // namespace
