// After a link whose engine handle cannot be made, the next successful run brings the engine to
// the instances' values: every input (numbers, texts, images) and every output format.

#include "renderfixture.h"

#include <parvex/framework/renderer.h>

#include "renderjob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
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

// The caller pushes the instance twice before the run that recovers the failed one, changing
// cells in between: the first push computes from 12 (the instance's value when it was pushed, which
// the failed run never brought), the second from 13.
TEST_F(FailedLinkRecovery, EachPushOfTheNextJobComputesFromItsOwnValues)
{
    setUpLinked();
    const std::size_t cells = inputIndex(*mGraph, "cells");
    numeric<int>(*mGraph, "cells").setValue(12);
    failingRun(true, true);
    auto pushEveryOutput = [this] {
        for (const OutputInstancePtr& o : mGraph->getOutputs())
            o->flagAsDirty();
        mRenderer->push(*mGraph);
    };
    pushEveryOutput();
    numeric<int>(*mGraph, "cells").setValue(13);
    pushEveryOutput();
    mRenderer->hold();
    mRenderer->run(Renderer::Run_Asynchronous, 0);
    const Details::RenderJob& job = *impl().mJobs.back();
    ASSERT_EQ(job.mPushIOs.size(), 2u);
    const int expected[2][2] = {{5, 12}, {12, 13}};
    for (std::size_t batch = 0; batch < 2; ++batch)
    {
        SCOPED_TRACE(batch);
        const Details::DeltaState& delta = job.mPushIOs[batch]->mInstances.at(0)->mDeltaState;
        auto item = std::find_if(delta.mInputs.begin(), delta.mInputs.end(),
                                 [&](const auto& i) { return i.index == cells; });
        ASSERT_NE(item, delta.mInputs.end()) << "the push carries cells";
        int previous = 0;
        int modified = 0;
        std::memcpy(&previous, item->previous.value, sizeof(int));
        std::memcpy(&modified, item->modified.value, sizeof(int));
        EXPECT_EQ(previous, expected[batch][0]);
        EXPECT_EQ(modified, expected[batch][1]);
    }
    mRenderer->flush();
    EXPECT_EQ(mRecorder.failedRuns().size(), 1u) << "only the failed run is reported failed";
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

// A job queued behind the failed one was built on its values (cells 8), which the engine never got:
// it computes nothing and is reported failed rather than delivering noise made from cells 5; the run
// after the recovery computes noise from the instance's values.
TEST_F(FailedLinkRecovery, ALaterJobComputesBeforeTheRecovery)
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
    const unsigned int c = mRenderer->run(0x1, 0);
    pvxtestFailNextHandleInit(Parvex_ErrorBadBinary);
    mRenderer->resume();
    mRenderer->flush();
    EXPECT_TRUE(mRecorder.calls().empty()) << "neither b nor c delivers an image";
    EXPECT_EQ(mRecorder.failedRuns(), (std::vector<unsigned int>{b, c}));
    EXPECT_TRUE(output(*mGraph, "noise").mDirty) << "b's and c's output is left for the next run";

    std::map<OutputInstance*, int> computed = nextRun();
    EXPECT_EQ(computed[&output(*mGraph, "noise")], 1);
    const std::vector<ParvoraTest::Pixels> expected = ParvoraTest::referencePixels(*mGraph);
    for (const RecordingCallbacks::Call& call : mRecorder.calls())
        if (call.output == &output(*mGraph, "noise"))
        {
            EXPECT_EQ(call.pixels.format, ParvexPixelFormat_L16);
            EXPECT_EQ(call.pixels, expected.at(0)) << "noise from cells 8";
        }
    expectEngineHoldsInstance(*mGraph);
    expectEngineHoldsInstance(*mAdded);
}

// Jobs launched after a failed run was reported, before the render loop passed it, were built on its
// values (cells 8), which the engine never got. The next job changes another input of the noise: made
// from what the engine holds, its noise would come from cells 5. It is reported failed instead, both
// while the loop still holds the failed run and once the caller has recovered that run into a later
// job before the loop reaches the next one.
TEST_F(FailedLinkRecovery, JobsLaunchedBeforeTheRecoveryDeliverNoStaleImage)
{
    struct Case
    {
        const char* name;
        // A later job is launched after the loop passed the failed run and before it reaches the
        // next job; the run launching it recovers the failed one.
        bool recoveredBeforeTheNextJob;
    };
    const Case cases[] = {
        {"launched while the failure is reported", false},
        {"recovered into a later job before the next job is reached", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        setUpLinked();
        if (HasFatalFailure())
            return;
        std::mutex mutex;
        std::condition_variable changed;
        bool reported = false;
        bool released = false;
        mRecorder.mOnFailed = [&](unsigned int) {
            std::unique_lock<std::mutex> lock(mutex);
            reported = true;
            changed.notify_all();
            changed.wait(lock, [&] { return released; });
        };
        numeric<int>(*mGraph, "cells").setValue(8);
        pvxtestFailNextHandleInit(Parvex_ErrorBadBinary);
        mRenderer->push(*mGraph);
        mRenderer->push(*mAdded);
        const unsigned int failed = mRenderer->run(Renderer::Run_Asynchronous, 0);
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return reported; });
        }
        // The render thread waits in the report: the failed run is not passed yet.
        auto pushAndRun = [this] {
            mRenderer->push(*mGraph);
            return mRenderer->run(Renderer::Run_Asynchronous, 0);
        };
        numeric<Math::Vector4<float>>(*mGraph, "tint_a").setValue(Math::Vector4<float>(1.0f, 0.0f, 0.0f, 1.0f));
        const unsigned int next = pushAndRun();
        if (c.recoveredBeforeTheNextJob)
            mRenderer->hold();
        {
            std::lock_guard<std::mutex> lock(mutex);
            released = true;
        }
        changed.notify_all();
        std::vector<unsigned int> failures{failed, next};
        if (c.recoveredBeforeTheNextJob)
        {
            // The loop passes the failed run and stops; the later run recovers it into its own
            // job, whose push carries cells 8. The next job stays built on the failed values, and
            // the later one on the next job's (a red tint): both fail.
            impl().waitRender();
            numeric<Math::Vector2<float>>(*mGraph, "offset").setValue(Math::Vector2<float>(0.5f, 0.25f));
            failures.push_back(pushAndRun());
            mRenderer->resume();
        }
        mRenderer->flush();
        mRecorder.mOnFailed = nullptr;
        EXPECT_EQ(mRecorder.failedRuns(), failures);
        EXPECT_TRUE(mRecorder.calls().empty()) << "no image made from cells 5 is delivered";

        // The failed jobs' output is left dirty: the next run computes it from the instance's values.
        std::map<OutputInstance*, int> computed = nextRun();
        EXPECT_EQ(computed[&output(*mGraph, "noise")], 1);
        for (const RecordingCallbacks::Call& call : mRecorder.calls())
        {
            if (call.output == &output(*mGraph, "noise"))
            {
                EXPECT_EQ(call.pixels, ParvoraTest::referencePixels(*mGraph).at(0)) << "noise from cells 8";
            }
        }
        expectEngineHoldsInstance(*mGraph);
        expectEngineHoldsInstance(*mAdded);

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
