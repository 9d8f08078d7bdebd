// A randomized check of the render pipeline: seeded sequences of value changes (numbers, texts,
// images, output formats), pushes, synchronous and asynchronous runs, cancels, replacing runs and
// runs that go first, holds, failed links and failed passes. Every image the renderer delivers must
// be the image a fresh renderer makes from the values the instance held at one of the pushes of its
// run (or, for a job re-created behind a run that goes first, of that run's pushes); a run is
// reported failed at most once, and a run that was neither cancelled nor reported failed delivers
// every output it asked for; after the sequence the engine holds every instance's values.

#include "renderfixture.h"

#include <parvex/framework/renderer.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace Parvora;
using ParvoraTest::Pixels;
using ParvoraTest::RecordingCallbacks;

// The values an instance held at one push, kept as an instance of their own.
using Values = shared_ptr<GraphInstance>;

class PipelineModel : public ParvoraTest::RenderFixture
{
protected:
    void TearDown() override
    {
        // A failure armed by a sequence that no link took must not reach a later test.
        pvxtestFailNextHandleInit(0);
        mCallbacks.failAfter(-1);
        stop();
        mImages.clear();
        RenderFixture::TearDown();
    }

    // The renderer and three instances of the showcase (two of the noise graph), small outputs.
    void start()
    {
        openSample("showcase");
        instantiate();
        instantiate();
        mGraphs = {mInstances[0].get(), mInstances[1].get(), mInstances[2].get()};
        for (GraphInstance* graph : mGraphs)
            ParvoraTest::numeric<Math::Vector2<int>>(*graph, "$outputsize").setValue(Math::Vector2<int>(2, 2));
        // Made once: the expected images know them by address.
        if (mImages.empty())
            mImages = {ParvoraTest::greyImage(30), ParvoraTest::greyImage(200)};
        makeRenderer();
    }

    void stop()
    {
        mRenderer.reset();
        // The kept values are instances of the package's graphs: they go before it.
        mValuesOfRun.clear();
        mPending.clear();
        mAsked.clear();
        mPendingAsked.clear();
        mDisturbed.clear();
        mFailed.clear();
        mInstances.clear();
        mPackages.clear();
        mGraphs.clear();
        mRuns.clear();
        mRecorder.clear();
        mDelivered.clear();
        mAllDelivered.clear();
        mTrace.str(std::string());
    }

    template <class T>
    static bool setIf(InputInstanceBase& input, const std::vector<T>& choices, std::mt19937& random)
    {
        auto* numeric = dynamic_cast<InputInstanceNumerical<T>*>(&input);
        if (numeric != nullptr)
            numeric->setValue(choices[random() % choices.size()]);
        return numeric != nullptr;
    }

    // One input of the instance (not its size) takes a value from a small set of its type.
    void changeValue(GraphInstance& graph, std::mt19937& random)
    {
        InputInstanceBase& input = *graph.getInputs()[random() % graph.getInputs().size()];
        if (input.getDesc().mIdentifier == string("$outputsize"))
            return;
        mTrace << " set " << number(graph) << "." << input.getDesc().mIdentifier.c_str();
        using V2f = Math::Vector2<float>;
        using V3f = Math::Vector3<float>;
        using V4f = Math::Vector4<float>;
        using V2i = Math::Vector2<int>;
        using V3i = Math::Vector3<int>;
        using V4i = Math::Vector4<int>;
        if (auto* image = dynamic_cast<InputInstanceImage*>(&input))
        {
            const std::size_t pick = random() % (mImages.size() + 1);
            image->setImage(pick < mImages.size() ? mImages[pick] : shared_ptr<InputImage>());
            return;
        }
        if (auto* text = dynamic_cast<InputInstanceString*>(&input))
        {
            const char* texts[] = {"Parvex", "alpha", "\xC3\xA9t\xC3\xA9"};
            text->setString(string(texts[random() % 3]));
            return;
        }
        setIf<float>(input, {0.0f, 0.25f, 0.5f}, random) || setIf<int>(input, {3, 5, 8, 12}, random) ||
            setIf<V2f>(input, {V2f(0.0f, 0.0f), V2f(0.5f, 0.25f)}, random) ||
            setIf<V3f>(input, {V3f(0.0f, 0.0f, 0.0f), V3f(1.0f, 0.5f, 0.25f), V3f(0.9f, 0.8f, 0.6f)}, random) ||
            setIf<V4f>(input, {V4f(0.1f, 0.2f, 0.3f, 1.0f), V4f(1.0f, 0.0f, 0.0f, 1.0f)}, random) ||
            setIf<V2i>(input, {V2i(2, 2), V2i(4, 4)}, random) ||
            setIf<V3i>(input, {V3i(255, 128, 0), V3i(0, 64, 255)}, random) ||
            setIf<V4i>(input, {V4i(0, 0, 0, 255), V4i(10, 20, 30, 255)}, random);
    }

    // One output takes another format override, or loses its override.
    void changeFormat(GraphInstance& graph, std::mt19937& random)
    {
        OutputInstance& output = *graph.getOutputs()[random() % graph.getOutputs().size()];
        const int formats[] = {-1, ParvexPixelFormat_RGBA8, ParvexPixelFormat_RGB8, ParvexPixelFormat_L8,
                               ParvexPixelFormat_RGBA16, ParvexPixelFormat_L16};
        const int format = formats[random() % 6];
        mTrace << " format " << number(graph) << "." << output.mDesc.mIdentifier.c_str() << "=" << format;
        if (format == -1)
        {
            output.mFormatOverridden = false;
            output.flagAsDirty();
            return;
        }
        OutputFormat override;
        override.format = format;
        output.overrideFormat(override);
    }

    // A push; when it records one, the instance's values belong to the run that launches it.
    void push(GraphInstance& graph, bool everyOutput)
    {
        if (everyOutput)
            for (const OutputInstancePtr& output : graph.getOutputs())
                output->flagAsDirty();
        mTrace << " push " << number(graph) << (everyOutput ? " (every output)" : "");
        std::vector<const OutputInstance*> dirty;
        for (const OutputInstancePtr& output : graph.getOutputs())
            if (output->mDirty)
                dirty.push_back(output.get());
        if (!mRenderer->push(graph))
            return;
        Values values = GraphInstance::create(graph.shareDesc());
        ParvoraTest::copyValues(graph, *values);
        mPending.emplace_back(&graph, values);
        mPendingAsked.insert(mPendingAsked.end(), dirty.begin(), dirty.end());
    }

    // Every run launched so far may lose outputs from now on.
    void disturbRuns()
    {
        mDisturbed.insert(mRuns.begin(), mRuns.end());
    }

    void run(unsigned int flags)
    {
        // A replacing run cancels the runs before it (and re-creates what they still want).
        if ((flags & (Renderer::Run_Replace | Renderer::Run_First)) != 0)
            disturbRuns();
        const unsigned int uid = mRenderer->run(flags, 0);
        mTrace << " run " << flags << " -> " << std::hex << uid << std::dec;
        if (uid == 0)
            return;
        // The jobs re-created behind a run that goes first compute from its values of the
        // instances it pushes: a later push.
        if ((flags & Renderer::Run_First) != 0)
            for (unsigned int earlier : mRuns)
                for (const auto& pushed : mPending)
                    mValuesOfRun[earlier].push_back(pushed);
        mRuns.push_back(uid);
        for (const auto& pushed : mPending)
            mValuesOfRun[uid].push_back(pushed);
        mAsked[uid] = mPendingAsked;
        mPending.clear();
        mPendingAsked.clear();
    }

    // A pass that runs out of memory on the render thread: it flushes the engine and fails.
    void failedPass(std::mt19937& random)
    {
        mTrace << " failed pass [";
        mRenderer->hold();
        GraphInstance& graph = *mGraphs[random() % mGraphs.size()];
        changeFormat(graph, random);
        push(graph, true);
        run(Renderer::Run_Asynchronous);
        mCallbacks.failAfter(long(random() % 4), std::this_thread::get_id());
        mRenderer->resume();
        impl().waitRender();
        mCallbacks.failAfter(-1);
        mTrace << " ]";
    }

    // The key of the image of one output: its format and the values of the inputs that alter it.
    static std::string imageKey(const GraphInstance& values, std::size_t outputIndex)
    {
        const OutputInstance& output = *values.getOutputs()[outputIndex];
        std::ostringstream key;
        key << output.mDesc.mUid << "/"
            << (output.mFormatOverridden ? output.mFormatOverride.format : -1);
        for (const InputInstancePtr& input : values.getInputs())
        {
            const auto& altered = input->getDesc().mAlteredOutputUids;
            if (std::find(altered.begin(), altered.end(), output.mDesc.mUid) == altered.end())
                continue;
            key << "|";
            if (const auto* image = dynamic_cast<const InputInstanceImage*>(input.get()))
                key << "image " << image->getImage().get();
            else if (const auto* text = dynamic_cast<const InputInstanceString*>(input.get()))
                key << "text " << text->getString().c_str();
            else
            {
                const auto& number = dynamic_cast<const InputInstanceNumericalBase&>(*input);
                const auto* bytes = static_cast<const unsigned char*>(number.getRawData());
                for (std::size_t b = 0; b < number.getRawSize(); ++b)
                    key << int(bytes[b]) << ",";
            }
        }
        return key.str();
    }

    // The image a fresh renderer makes of that output from those values (made once per key).
    const Pixels& expectedImage(const GraphInstance& values, std::size_t outputIndex)
    {
        const std::string key = imageKey(values, outputIndex);
        auto found = mExpected.find(key);
        if (found != mExpected.end())
            return found->second;
        const std::vector<Pixels> pixels = ParvoraTest::referencePixels(values);
        for (std::size_t j = 0; j < pixels.size(); ++j)
            mExpected.emplace(imageKey(values, j), pixels[j]);
        return mExpected.at(key);
    }

    // The instance's position among those of the sequence.
    std::size_t number(const GraphInstance& graph) const
    {
        return std::size_t(std::find(mGraphs.begin(), mGraphs.end(), &graph) - mGraphs.begin());
    }

    static std::size_t outputIndex(const GraphInstance& graph, const OutputInstance* output)
    {
        std::size_t index = 0;
        while (index < graph.getOutputs().size() && graph.getOutputs()[index].get() != output)
            ++index;
        return index;
    }

    // Keeps the images delivered so far; they are checked once no failure is armed, since a fresh
    // renderer would take an armed failure of the engine library.
    void collectDelivered()
    {
        std::vector<RecordingCallbacks::Call> calls;
        std::vector<unsigned int> failedRuns;
        mRecorder.take(calls, failedRuns);
        for (const RecordingCallbacks::Call& call : calls)
            mTrace << " (" << std::hex << call.runUid << std::dec << " delivered " << number(*call.graph) << "."
                   << call.output->mDesc.mIdentifier.c_str() << " " << call.pixels << ")";
        for (unsigned int failed : failedRuns)
        {
            mTrace << " (" << std::hex << failed << std::dec << " failed)";
            EXPECT_TRUE(mFailed.insert(failed).second) << "run " << std::hex << failed << " reported failed twice";
        }
        mDelivered.insert(mDelivered.end(), calls.begin(), calls.end());
        mAllDelivered.insert(mAllDelivered.end(), calls.begin(), calls.end());
    }

    // Every image delivered is the image of the values of one push of its run.
    void checkDelivered()
    {
        for (const RecordingCallbacks::Call& call : mDelivered)
        {
            if (!call.grabbed)
                continue;
            const auto& pushes = mValuesOfRun[call.runUid];
            const std::size_t index = outputIndex(*call.graph, call.output);
            bool matched = false;
            for (const auto& pushed : pushes)
                matched = matched ||
                          (pushed.first == call.graph && expectedImage(*pushed.second, index) == call.pixels);
            EXPECT_TRUE(matched) << "run " << std::hex << call.runUid << std::dec << " delivered "
                                 << call.output->mDesc.mIdentifier.c_str() << " " << call.pixels
                                 << ", made from no values its " << pushes.size() << " pushes held";
            if (!matched)
                for (const auto& pushed : pushes)
                    if (pushed.first == call.graph)
                        ADD_FAILURE() << "  the push's image: " << expectedImage(*pushed.second, index);
        }
        mDelivered.clear();
    }

    // Recovery of every failed run brings the engine to the instances' values: a last run of every
    // output computes the images of the current values.
    void checkSettled()
    {
        pvxtestFailNextHandleInit(0);
        mRenderer->resume();
        mRenderer->flush();
        collectDelivered();
        checkDelivered();
        // A push left in the building job by the sequence makes a batch of its own before these.
        for (GraphInstance* graph : mGraphs)
            push(*graph, true);
        run(0);
        std::map<const OutputInstance*, Pixels> last;
        for (const RecordingCallbacks::Call& call : mRecorder.calls())
            last[call.output] = call.pixels;
        collectDelivered();
        checkDelivered();
        for (GraphInstance* graph : mGraphs)
        {
            for (std::size_t j = 0; j < graph->getOutputs().size(); ++j)
            {
                const OutputInstance* output = graph->getOutputs()[j].get();
                ASSERT_TRUE(last.count(output)) << "the last run computes " << output->mDesc.mIdentifier.c_str();
                EXPECT_EQ(last[output], expectedImage(*graph, j)) << output->mDesc.mIdentifier.c_str();
            }
            expectEngineHoldsInstance(*graph);
        }
        for (unsigned int uid : mRuns)
            EXPECT_FALSE(mRenderer->isPending(uid));
        mRecorder.clear();
        checkAskedDelivered();
    }

    // A run that nothing cancelled and that was not reported failed delivered every output it asked for.
    void checkAskedDelivered()
    {
        std::set<std::pair<unsigned int, const OutputInstance*>> delivered;
        for (const RecordingCallbacks::Call& call : mAllDelivered)
            delivered.emplace(call.runUid, call.output);
        for (const auto& run : mAsked)
        {
            if (mDisturbed.count(run.first) != 0 || mFailed.count(run.first) != 0)
                continue;
            for (const OutputInstance* output : run.second)
                EXPECT_TRUE(delivered.count({run.first, output}) != 0)
                    << "run " << std::hex << run.first << std::dec << " never delivered "
                    << number(output->mParentGraph) << "." << output->mDesc.mIdentifier.c_str();
        }
    }

    void runSequence(unsigned int seed, int steps)
    {
        std::mt19937 random(seed);
        const unsigned int flagChoices[] = {0x0, 0x0, 0x1, 0x1, 0x1, 0x3, 0xB, 0x2, 0x5, 0xD, 0x4};
        for (int step = 0; step < steps; ++step)
        {
            GraphInstance& graph = *mGraphs[random() % mGraphs.size()];
            const unsigned int choice = random() % 100;
            if (choice < 25)
                changeValue(graph, random);
            else if (choice < 32)
                changeFormat(graph, random);
            else if (choice < 57)
                push(graph, random() % 5 == 0);
            else if (choice < 77)
                run(flagChoices[random() % std::size(flagChoices)]);
            else if (choice < 80 && !mRuns.empty())
            {
                const unsigned int uid = mRuns[random() % mRuns.size()];
                mTrace << " cancel " << std::hex << uid << std::dec;
                mDisturbed.insert(uid);
                mRenderer->cancel(uid);
            }
            else if (choice < 82)
                mTrace << " cancel all", disturbRuns(), mRenderer->cancelAll();
            else if (choice < 85)
                mTrace << " hold", mRenderer->hold();
            else if (choice < 89)
                mTrace << " resume", mRenderer->resume();
            else if (choice < 94)
                mTrace << " fail the next link", pvxtestFailNextHandleInit(Parvex_ErrorBadBinary);
            else if (choice < 97)
                failedPass(random);
            else
                mTrace << " flush", mRenderer->flush();
            collectDelivered();
            mTrace << "\n";
        }
        checkSettled();
    }

    std::vector<GraphInstance*> mGraphs;
    std::vector<shared_ptr<InputImage>> mImages;
    // Pushes recorded since the last run launched, and the pushes of each run.
    std::vector<std::pair<const GraphInstance*, Values>> mPending;
    std::map<unsigned int, std::vector<std::pair<const GraphInstance*, Values>>> mValuesOfRun;
    std::vector<unsigned int> mRuns;
    std::map<std::string, Pixels> mExpected;
    std::vector<RecordingCallbacks::Call> mDelivered;
    std::vector<RecordingCallbacks::Call> mAllDelivered;
    // The outputs each run asked for, those the pushes since the last run asked for, the runs a
    // cancel may have taken outputs from, and the runs reported failed.
    std::map<unsigned int, std::vector<const OutputInstance*>> mAsked;
    std::vector<const OutputInstance*> mPendingAsked;
    std::set<unsigned int> mDisturbed;
    std::set<unsigned int> mFailed;
    // What the sequence did, printed when it fails.
    std::ostringstream mTrace;
};

TEST_F(PipelineModel, EveryDeliveredImageComesFromTheValuesOfAPushOfItsRun)
{
    // PARVEX_MODEL_SEED replays one sequence; PARVEX_MODEL_SEEDS=N runs N from it (or from 1).
    const char* only = std::getenv("PARVEX_MODEL_SEED");
    const char* seeds = std::getenv("PARVEX_MODEL_SEEDS");
    const unsigned int first = only != nullptr ? unsigned(std::strtoul(only, nullptr, 10)) : 1u;
    const unsigned int count =
        seeds != nullptr ? unsigned(std::strtoul(seeds, nullptr, 10)) : only != nullptr ? 1u : 120u;
    for (unsigned int seed = first; seed < first + count; ++seed)
    {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " (PARVEX_MODEL_SEED=" << seed << " replays it)");
        start();
        if (HasFatalFailure())
            return;
        runSequence(seed, 60);
        if (HasFailure())
            std::cerr << "what seed " << seed << " did:\n" << mTrace.str();
        stop();
        if (HasFailure())
            return;
    }
}

} // namespace
