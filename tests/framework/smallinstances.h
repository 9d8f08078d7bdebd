#pragma once

// Small instances of a sample graph, and callbacks that act inside a render callback, for the
// tests of what callbacks and callers may do while render loops run.

#include "gate.h"
#include "renderfixture.h"

#include <parvex/framework/package.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace ParvoraTest
{

// Records every output like RecordingCallbacks, and runs an action inside the first callback.
class ActingCallbacks : public RecordingCallbacks
{
public:
    void outputComputed(unsigned int runUid, unsigned long userData, const Parvora::GraphInstance* graph,
                        Parvora::OutputInstance* output) override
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

// A package of the bricks sample, whose instances compute small outputs.
class SmallInstances : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::vector<char> bytes = ParvoraTest::sample("bricks");
        mPackage.reset(new Parvora::PackageDesc(bytes.data(), bytes.size()));
        ASSERT_TRUE(mPackage->isValid());
    }

    // A new instance of the sample's first graph, with small outputs, every one of them dirty.
    Parvora::shared_ptr<Parvora::GraphInstance> instance()
    {
        Parvora::vector<Parvora::shared_ptr<Parvora::GraphInstance>> made;
        Parvora::instantiate(made, *mPackage);
        Parvora::shared_ptr<Parvora::GraphInstance> graph = made.front();
        numeric<Parvora::Math::Vector2<int>>(*graph, "$outputsize").setValue(Parvora::Math::Vector2<int>(3, 3));
        for (const Parvora::OutputInstancePtr& output : graph->getOutputs())
            output->flagAsDirty();
        return graph;
    }

    // How many times the recorder saw each output of the instance computed.
    static std::vector<int> computedOutputs(RecordingCallbacks& recorder, const Parvora::GraphInstance& graph)
    {
        std::vector<int> counts(graph.getOutputs().size(), 0);
        for (const RecordingCallbacks::Call& call : recorder.calls())
            for (std::size_t j = 0; j < counts.size(); ++j)
                if (call.output == graph.getOutputs()[j].get())
                    ++counts[j];
        return counts;
    }

    static void expectEveryOutputOnce(RecordingCallbacks& recorder, const Parvora::GraphInstance& graph, const char* what)
    {
        EXPECT_EQ(computedOutputs(recorder, graph), std::vector<int>(graph.getOutputs().size(), 1)) << what;
    }

    std::unique_ptr<Parvora::PackageDesc> mPackage;
};

} // namespace ParvoraTest
