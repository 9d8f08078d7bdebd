#include "renderfixture.h"

#include <parvex/framework/renderer.h>

#include <gtest/gtest.h>

#include <set>

namespace
{

using namespace Parvora;
using ParvoraTest::RecordingCallbacks;

class SynchronousRender : public ParvoraTest::RenderFixture
{
};

template <class T>
InputInstanceNumerical<T>& numeric(GraphInstance& graph, const char* identifier)
{
    for (const InputInstancePtr& input : graph.getInputs())
        if (input->getDesc().mIdentifier == std::string(identifier))
            return dynamic_cast<InputInstanceNumerical<T>&>(*input);
    throw std::runtime_error(identifier);
}

TEST_F(SynchronousRender, AFirstRunComputesEveryEnabledOutputOnceOnTheRenderThread)
{
    openSample("bricks");
    GraphInstance& graph = instantiate();
    makeRenderer();
    graph.getOutputs()[1]->mEnabled = false;

    EXPECT_TRUE(mRenderer->push(graph));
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
        EXPECT_NE(call.thread, std::this_thread::get_id());
        EXPECT_TRUE(call.grabbed) << "the result is in the token before the callback";
        EXPECT_EQ(call.width, 256) << "$outputsize 8,8";
        seen.insert(call.output);
    }
    EXPECT_EQ(seen.size(), calls.size()) << "each output exactly once";
    EXPECT_EQ(seen.count(graph.getOutputs()[1].get()), 0u);
    EXPECT_TRUE(graph.getOutputs()[1]->mDirty) << "a disabled output keeps its dirty flag";
    EXPECT_EQ(impl().mCurrentJob, nullptr);
    expectEngineMirrorsInstances();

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

    numeric<float>(graph, "roughness").setValue(0.25f);
    EXPECT_TRUE(mRenderer->push(graph));
    mRenderer->run(0, 0);
    const std::vector<RecordingCallbacks::Call> calls = mRecorder.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].output->mDesc.mIdentifier, std::string("roughness"));
    expectEngineMirrorsInstances();
}

} // namespace
