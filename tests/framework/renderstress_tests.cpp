/*
 * Stress-tests a renderer fed by two small instances of the bricks sample. One test makes
 * thousands of synchronous runs while inputs and enabled outputs change. The other mixes
 * asynchronous runs, random run flags, cancels, holds, resumes and flushes, while results are
 * taken on both threads. Both end in expectSettled, whose one clean synchronous run exposes any
 * state the random sequence left behind. The fixed seeds make every failure repeat.
 */
#include "renderfixture.h"

#include <parvex/framework/renderer.h>

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace
{

using namespace Parvora;
using ParvoraTest::numeric;
using ParvoraTest::RecordingCallbacks;

class RenderStress : public ParvoraTest::RenderFixture
{
protected:
    void SetUp() override
    {
        openSample("bricks");
        // Both instances come from the one opened sample, and each gets a 2 by 2 output size so
        // runs stay small.
        mFirst = &instantiate();
        mSecond = &instantiate();
        for (GraphInstance* graph : {mFirst, mSecond})
            numeric<Math::Vector2<int>>(*graph, "$outputsize").setValue(Math::Vector2<int>(2, 2));
        makeRenderer();
        // The callbacks leave results in place, and grabAll takes them on the test's thread.
        mRecorder.mGrab = false;
    }

    // Takes every waiting result on the caller's thread, as an integration polling results would.
    void grabAll()
    {
        for (GraphInstance* graph : {mFirst, mSecond})
            for (const OutputInstancePtr& output : graph->getOutputs())
                while (output->grabResult())
                    ++mGrabbed;
    }

    // A final synchronous run computes every enabled output once, and the engine then holds every
    // instance value.
    void expectSettled()
    {
        // Flushing, taking leftover results and clearing the recorder first makes the counts below
        // come from the final run alone.
        mRenderer->flush();
        grabAll();
        mRecorder.clear();
        for (GraphInstance* graph : {mFirst, mSecond})
        {
            for (const OutputInstancePtr& output : graph->getOutputs())
                output->flagAsDirty();
            mRenderer->push(*graph);
        }
        const unsigned int uid = mRenderer->run(0, 0);
        std::map<OutputInstance*, int> counts;
        for (const RecordingCallbacks::Call& call : mRecorder.calls())
        {
            EXPECT_EQ(call.runUid, uid);
            // Callbacks arrive on another thread even for a synchronous run.
            EXPECT_NE(call.thread, std::this_thread::get_id());
            ++counts[call.output];
        }
        for (GraphInstance* graph : {mFirst, mSecond})
            for (const OutputInstancePtr& output : graph->getOutputs())
                EXPECT_EQ(counts[output.get()], output->mEnabled ? 1 : 0);
        expectEngineMirrorsInstances();
        grabAll();
    }

    GraphInstance* mFirst = nullptr;
    GraphInstance* mSecond = nullptr;
    std::size_t mGrabbed = 0;
};

TEST_F(RenderStress, ThousandsOfSynchronousRuns)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 2000; ++i)
    {
        // Iterations where i % 3 is 0 go to the second instance, about a third of the 2000.
        GraphInstance& graph = (i % 3 == 0) ? *mSecond : *mFirst;
        numeric<float>(graph, "roughness").setValue(unit(random));
        if (i % 7 == 0)
            numeric<int>(graph, "$randomseed").setValue(int(random() % 100));
        // This needs at least five outputs. For example, i = 22 disables output 2, and i = 23
        // enables output 3 again.
        graph.getOutputs()[i % 5]->mEnabled = (i % 11) != 0;
        mRenderer->push(graph);
        mRenderer->run(0, std::size_t(i));
        grabAll();
    }
    expectSettled();
    // At least 1501 of the 2000 runs must have left a result to take.
    EXPECT_GT(mGrabbed, 1500u) << "most runs computed something";
}

TEST_F(RenderStress, AsynchronousRunsWithRandomCancelFlags)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // The value 0x1 is listed twice, so it is drawn twice as often as each other choice.
    const unsigned int flagChoices[] = {0x1, 0x1, 0x3, 0x5, 0x7, 0xB, 0xD, 0xF, 0x0, 0x2, 0x4};
    std::vector<unsigned int> uids;
    // Results are taken inside the callback on the render thread, as integrations are told to,
    // while this thread pushes more work and takes results too.
    mRecorder.mGrab = true;
    for (int i = 0; i < 1500; ++i)
    {
        GraphInstance& graph = (random() % 2) ? *mSecond : *mFirst;
        numeric<float>(graph, "roughness").setValue(unit(random));
        numeric<float>(graph, "mortar_width").setValue(unit(random) * 0.2f);
        if (random() % 5 == 0)
            for (const OutputInstancePtr& output : graph.getOutputs())
                output->flagAsDirty();
        mRenderer->push(graph);
        const unsigned int uid = mRenderer->run(flagChoices[random() % std::size(flagChoices)], std::size_t(i));
        // Only nonzero uids are kept, so cancel is given only uids that run returned.
        if (uid != 0)
            uids.push_back(uid);
        // Values 0 to 4 pick an action and the other 11 of 16 do nothing, so an action follows
        // about one run in three.
        switch (random() % 16)
        {
        case 0:
            if (!uids.empty())
                mRenderer->cancel(uids[random() % uids.size()]);
            break;
        case 1:
            mRenderer->cancelAll();
            break;
        case 2:
            mRenderer->hold();
            break;
        case 3:
            mRenderer->resume();
            break;
        case 4:
            mRenderer->flush();
            break;
        default:
            break;
        }
        grabAll();
    }
    expectSettled();
    // After settling, no uid recorded in the loop may still be pending.
    for (unsigned int uid : uids)
        EXPECT_FALSE(mRenderer->isPending(uid));
}

} // namespace
