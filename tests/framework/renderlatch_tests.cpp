#include "renderfixture.h"

#include <parvex/framework/renderer.h>

#include "dynload.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

namespace
{

using namespace Parvora;
using ParvoraTest::numeric;
using ParvoraTest::RecordingCallbacks;

// Holds the render thread at the entry of the engine's Start until the test opens it, so that a
// job is deterministically "computing" while the test cancels, holds or launches others.
class StartLatch
{
public:
    static StartLatch* sInstance;

    static std::uint32_t start(ParvexHandle_* handle, std::uint32_t flags)
    {
        sInstance->enter();
        return ::parvexHandleStart(handle, flags);
    }

    void close()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mOpen = false;
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mOpen = true;
        mChanged.notify_all();
    }
    // Waits until the render thread waits at the latch.
    void awaitArrival()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait(lock, [&] { return mWaiting; });
    }

private:
    void enter()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mWaiting = true;
        mChanged.notify_all();
        mChanged.wait(lock, [&] { return mOpen; });
        mWaiting = false;
    }

    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mOpen = true;
    bool mWaiting = false;
};

StartLatch* StartLatch::sInstance = nullptr;

class LatchedRender : public ParvoraTest::RenderFixture
{
protected:
    void SetUp() override
    {
        StartLatch::sInstance = &mLatch;
        openSample("bricks");
        mGraph = &instantiate();
        makeRenderer();
        engine().mDynLoad.mFunctions[Details::DynLoad::HandleStart] = reinterpret_cast<void*>(&StartLatch::start);
        // A first run links, so that later runs compute through the latch.
        mRenderer->push(*mGraph);
        mRenderer->run(0, 0);
        mRecorder.clear();
    }

    void TearDown() override
    {
        mLatch.open();
        RenderFixture::TearDown();
        StartLatch::sInstance = nullptr;
    }

    // Launches an asynchronous run of every output and waits until it computes at the latch.
    unsigned int launchComputing()
    {
        dirtyAll();
        mLatch.close();
        mRenderer->push(*mGraph);
        const unsigned int uid = mRenderer->run(0x1, 0);
        mLatch.awaitArrival();
        return uid;
    }

    void dirtyAll()
    {
        for (const OutputInstancePtr& output : mGraph->getOutputs())
            output->flagAsDirty();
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

    StartLatch mLatch;
    GraphInstance* mGraph = nullptr;
};

TEST_F(LatchedRender, FirstWithAComputingJobCancelsAndRecreatesIt)
{
    const unsigned int a = launchComputing();
    changeRoughness();
    mRenderer->push(*mGraph);
    const unsigned int b = mRenderer->run(0x5, 0);
    EXPECT_FALSE(mRenderer->isPending(a)) << "cancelled";
    mLatch.open();
    mRenderer->flush();
    EXPECT_EQ(order(a, b), "baaaaa");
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
    mLatch.open();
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
    mLatch.open();
    mRenderer->flush();
    EXPECT_TRUE(mRecorder.calls().empty());
    EXPECT_EQ(impl().mCurrentJob, nullptr);
}

TEST_F(LatchedRender, HoldStopsTheComputationUntilResume)
{
    const unsigned int a = launchComputing();
    mRenderer->hold();
    mLatch.open();
    // The loop goes idle with the job unfinished; a wait returns since the renderer is held.
    impl().waitRender();
    EXPECT_TRUE(mRecorder.calls().empty());
    EXPECT_TRUE(mRenderer->isPending(a));
    mRenderer->resume();
    mRenderer->flush();
    EXPECT_EQ(mRecorder.calls().size(), mGraph->getOutputs().size());
    EXPECT_FALSE(mRenderer->isPending(a));
}

// Makes the next engine handles fail while set.
std::atomic<bool> gFailHandles{false};

std::uint32_t failingInit(ParvexHandle_** handle, ParvexContext_* context, const void* binary, std::uint64_t size,
                          const ParvexHardResources_* resources)
{
    if (gFailHandles)
    {
        *handle = nullptr;
        return Parvex_ErrorBadBinary;
    }
    return ::parvexHandleInit(handle, context, binary, size, resources);
}

class FailingLink : public ParvoraTest::RenderFixture
{
protected:
    void TearDown() override
    {
        gFailHandles = false;
        RenderFixture::TearDown();
    }
};

TEST_F(FailingLink, KeepsTheOldHandleAndLeavesTheRunsOutputsDirty)
{
    openSample("bricks");
    GraphInstance& first = instantiate();
    makeRenderer();
    engine().mDynLoad.mFunctions[Details::DynLoad::HandleInit] = reinterpret_cast<void*>(&failingInit);
    mRenderer->push(first);
    mRenderer->run(0, 0);
    ParvexHandle_* handle = engine().mHandle;
    ASSERT_NE(handle, nullptr);

    openSample("showcase");
    GraphInstance& second = instantiate();
    numeric<float>(first, "roughness").setValue(0.375f);
    mRecorder.clear();
    gFailHandles = true;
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

    gFailHandles = false;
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
    engine().mDynLoad.mFunctions[Details::DynLoad::HandleInit] = reinterpret_cast<void*>(&failingInit);
    auto& label = dynamic_cast<InputInstanceString&>(*graph.getInputs()[ParvoraTest::inputIndex(graph, "label")]);
    label.setString(string("first"));
    gFailHandles = true;
    mRenderer->push(graph);
    mRenderer->run(0, 0);
    EXPECT_FALSE(engine().hasHandle());
    EXPECT_TRUE(mRecorder.calls().empty());
    for (const OutputInstancePtr& output : graph.getOutputs())
        EXPECT_TRUE(output->mDirty);
    EXPECT_TRUE(label.mModified) << "the text is pushed again";

    gFailHandles = false;
    mRenderer->push(graph);
    mRenderer->run(0, 0);
    EXPECT_EQ(mRecorder.calls().size(), graph.getOutputs().size());
    expectEngineMirrorsInstances();
}

} // namespace
