#pragma once

// A renderer over a sample archive with callbacks that record every computed output.

#include "countingtest.h"
#include "samplefiles.h"

#include <parvex/framework/package.h>
#include <parvex/framework/renderer.h>
#include <parvex/parvex_engine_test.h>

#include "engine.h"
#include "graphstate.h"
#include "inputimagetoken.h"
#include "rendererimpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ParvoraTest
{

// Records every outputComputed call; can take the result at once (render thread) like the
// plug-in does.
class RecordingCallbacks : public Parvora::RenderCallbacks
{
public:
    struct Call
    {
        unsigned int runUid;
        unsigned long userData;
        const Parvora::GraphInstance* graph;
        Parvora::OutputInstance* output;
        std::thread::id thread;
        bool grabbed;
        int width;
    };

    void outputComputed(unsigned int runUid, unsigned long userData, const Parvora::GraphInstance* graph,
                        Parvora::OutputInstance* output) override
    {
        Call call{runUid, userData, graph, output, std::this_thread::get_id(), false, 0};
        if (mGrab)
        {
            Parvora::RenderResultPtr result = output->grabResult();
            call.grabbed = static_cast<bool>(result);
            if (result)
                call.width = result->getTexture().width;
        }
        std::lock_guard<std::mutex> lock(mMutex);
        mCalls.push_back(call);
    }

    std::vector<Call> calls()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mCalls;
    }

    void runFailed(unsigned int runUid, unsigned long, const char* reason) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mFailed.push_back(runUid);
        mReasons.push_back(reason != nullptr ? reason : "");
    }

    std::vector<unsigned int> failedRuns()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mFailed;
    }

    std::vector<std::string> failureReasons()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mReasons;
    }

    void clear()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mCalls.clear();
        mFailed.clear();
        mReasons.clear();
    }

    // Read on the render thread while the test may switch it.
    std::atomic<bool> mGrab{true};

private:
    std::mutex mMutex;
    std::vector<Call> mCalls;
    std::vector<unsigned int> mFailed;
    std::vector<std::string> mReasons;
};

// Position of the input with that identifier; throws when the graph has none.
inline std::size_t inputIndex(const Parvora::GraphInstance& graph, const char* identifier)
{
    for (std::size_t i = 0; i < graph.getInputs().size(); ++i)
        if (graph.getInputs()[i]->getDesc().mIdentifier == std::string(identifier))
            return i;
    throw std::runtime_error(identifier);
}

// The numeric input of value type T with that identifier.
template <class T>
Parvora::InputInstanceNumerical<T>& numeric(Parvora::GraphInstance& graph, const char* identifier)
{
    return dynamic_cast<Parvora::InputInstanceNumerical<T>&>(*graph.getInputs()[inputIndex(graph, identifier)]);
}

class RenderFixture : public CountingTest
{
protected:
    void openSample(const char* name)
    {
        const std::vector<char> bytes = sample(name);
        mPackages.emplace_back(new Parvora::PackageDesc(bytes.data(), bytes.size()));
        ASSERT_TRUE(mPackages.back()->isValid());
    }

    void makeRenderer(void* library = nullptr)
    {
        mRenderer.reset(new Parvora::Renderer(Parvora::RenderOptions(), library));
        mRenderer->setRenderCallbacks(&mRecorder);
    }

    // Instantiates every graph of the last package opened; answers the first new instance.
    Parvora::GraphInstance& instantiate()
    {
        const std::size_t before = mInstances.size();
        Parvora::instantiate(mInstances, *mPackages.back());
        return *mInstances[before];
    }

    Parvora::Details::RendererImpl& impl() { return *mRenderer->mRendererImpl; }
    Parvora::Details::Engine& engine() { return impl().mEngine; }

    // The engine's current value of one numeric input of an instance, as 4-byte words.
    std::vector<std::uint32_t> engineValue(Parvora::GraphInstance& graph, std::size_t input)
    {
        Parvora::Details::GraphState& state = impl().mStates[graph];
        const std::uint32_t index = state.mBinary->mInputs.at(input).index;
        std::vector<std::uint32_t> words(4, 0);
        std::uint32_t count = 0;
        const ParvexTextureInput_* image = nullptr;
        if (index == Parvora::Details::GraphBinary::invalidIndex ||
            pvxtestReadInput(engine().mHandle, index, words.data(), 4, &count, &image) != 0)
            return {};
        words.resize(count);
        return words;
    }

    // The instance's numeric value as 4-byte words.
    static std::vector<std::uint32_t> instanceValue(Parvora::GraphInstance& graph, std::size_t input)
    {
        auto* numeric = dynamic_cast<Parvora::InputInstanceNumericalBase*>(graph.getInputs().at(input).get());
        if (numeric == nullptr)
            return {};
        std::vector<std::uint32_t> words(numeric->getRawSize() / 4);
        std::memcpy(words.data(), numeric->getRawData(), numeric->getRawSize());
        return words;
    }

    // Every numeric input of every instance the renderer was given holds in the engine what the
    // instance holds.
    void expectEngineMirrorsInstances()
    {
        for (auto& graph : mInstances)
            if (impl().mStates.getInstanceFromUid(graph->mInstanceUid) != nullptr)
                for (std::size_t i = 0; i < graph->getInputs().size(); ++i)
            {
                std::vector<std::uint32_t> expected = instanceValue(*graph, i);
                if (expected.empty())
                    continue;
                EXPECT_EQ(engineValue(*graph, i), expected)
                    << "input " << graph->getInputs()[i]->getDesc().mIdentifier.c_str();
            }
    }

    // The engine holds every input value of the instance (numbers, texts, images) and computes
    // every output of it in the instance's format.
    void expectEngineHoldsInstance(Parvora::GraphInstance& graph)
    {
        const Parvora::Details::GraphBinary& binary = *impl().mStates[graph].mBinary;
        ASSERT_NE(engine().mHandle, nullptr);
        for (std::size_t i = 0; i < graph.getInputs().size(); ++i)
        {
            const Parvora::InputInstanceBase* input = graph.getInputs()[i].get();
            const char* name = input->getDesc().mIdentifier.c_str();
            const std::uint32_t index = binary.mInputs.at(i).index;
            ASSERT_NE(index, Parvora::Details::GraphBinary::invalidIndex) << "input " << name;
            std::vector<std::uint32_t> words(256, 0);
            std::uint32_t count = 0;
            const ParvexTextureInput_* record = nullptr;
            ASSERT_EQ(pvxtestReadInput(engine().mHandle, index, words.data(), 256, &count, &record), 0u) << name;
            words.resize(std::min<std::size_t>(count, words.size()));
            if (const auto* image = dynamic_cast<const Parvora::InputInstanceImage*>(input))
            {
                const ParvexTextureInput_* expected =
                    image->getImage() ? &image->getImage()->getToken()->mTextureInput : nullptr;
                EXPECT_EQ(record, expected) << "image input " << name;
            }
            else if (const auto* text = dynamic_cast<const Parvora::InputInstanceString*>(input))
            {
                Parvora::Details::StringValue expected;
                Parvora::Details::decodeUtf8(text->getString(), expected);
                expected.pop_back();
                EXPECT_EQ(words, std::vector<std::uint32_t>(expected.begin(), expected.end())) << "text input " << name;
            }
            else
            {
                EXPECT_EQ(words, instanceValue(graph, i)) << "input " << name;
            }
        }
        for (std::size_t j = 0; j < graph.getOutputs().size(); ++j)
        {
            const Parvora::OutputInstance& output = *graph.getOutputs()[j];
            const std::uint32_t index = binary.mOutputs.at(j).index;
            ASSERT_NE(index, Parvora::Details::GraphBinary::invalidIndex) << output.mDesc.mIdentifier.c_str();
            ParvexOutputDesc_ desc{};
            ASSERT_EQ(parvexHandleGetOutputDesc(engine().mHandle, index, &desc), 0u);
            const int expected = output.mFormatOverridden && output.mFormatOverride.format != -1
                                     ? output.mFormatOverride.format
                                     : output.mDesc.mFormat;
            EXPECT_EQ(desc.format, expected) << "format of " << output.mDesc.mIdentifier.c_str();
        }
    }

    void TearDown() override
    {
        mRenderer.reset();
        Parvora::vector<Parvora::shared_ptr<Parvora::GraphInstance>>().swap(mInstances);
        mPackages.clear();
        // Texture pixels come at the engine's own alignment, so only the count is checked.
        EXPECT_EQ(mCallbacks.live(), 0u) << "renderer, result or texture blocks leaked";
    }

    RecordingCallbacks mRecorder;
    std::vector<std::unique_ptr<Parvora::PackageDesc>> mPackages;
    Parvora::vector<Parvora::shared_ptr<Parvora::GraphInstance>> mInstances;
    std::unique_ptr<Parvora::Renderer> mRenderer;
};

} // namespace ParvoraTest
