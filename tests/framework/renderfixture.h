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

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ParvoraTest
{

// The base level of a computed texture: its size, format and bytes.
struct Pixels
{
    int width = 0;
    int height = 0;
    int format = -1;
    std::vector<unsigned char> bytes;

    bool operator==(const Pixels& other) const
    {
        return width == other.width && height == other.height && format == other.format && bytes == other.bytes;
    }
    bool operator!=(const Pixels& other) const { return !(*this == other); }
};

inline std::ostream& operator<<(std::ostream& out, const Pixels& pixels)
{
    out << pixels.width << "x" << pixels.height << " format " << pixels.format << " [";
    for (std::size_t i = 0; i < pixels.bytes.size() && i < 8; ++i)
        out << (i != 0 ? " " : "") << int(pixels.bytes[i]);
    return out << (pixels.bytes.size() > 8 ? " ...]" : "]");
}

// A copy of a result's pixels; a format the engine does not make gives no bytes.
inline Pixels pixelsOf(const Parvora::RenderResult& result)
{
    const ParvexTexture_& texture = result.getTexture();
    Pixels pixels;
    pixels.width = texture.width;
    pixels.height = texture.height;
    pixels.format = texture.format;
    std::size_t bytesPerPixel = 0;
    switch (texture.format)
    {
    case ParvexPixelFormat_RGBA8: bytesPerPixel = 4; break;
    case ParvexPixelFormat_RGB8: bytesPerPixel = 3; break;
    case ParvexPixelFormat_L8: bytesPerPixel = 1; break;
    case ParvexPixelFormat_RGBA16: bytesPerPixel = 8; break;
    case ParvexPixelFormat_L16: bytesPerPixel = 2; break;
    default: break;
    }
    const auto* bytes = static_cast<const unsigned char*>(texture.pixels);
    if (bytes != nullptr)
        pixels.bytes.assign(bytes, bytes + std::size_t(texture.width) * texture.height * bytesPerPixel);
    return pixels;
}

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
        // The result's pixels, when it was taken.
        Pixels pixels;
    };

    void outputComputed(unsigned int runUid, unsigned long userData, const Parvora::GraphInstance* graph,
                        Parvora::OutputInstance* output) override
    {
        Call call{runUid, userData, graph, output, std::this_thread::get_id(), false, 0, Pixels()};
        if (mGrab)
        {
            Parvora::RenderResultPtr result = output->grabResult();
            call.grabbed = static_cast<bool>(result);
            if (result)
            {
                call.width = result->getTexture().width;
                call.pixels = pixelsOf(*result);
            }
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
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mFailed.push_back(runUid);
            mReasons.push_back(reason != nullptr ? reason : "");
        }
        if (mOnFailed)
            mOnFailed(runUid);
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
    // Hands over the calls and failed runs recorded so far and forgets them, in one step: a call
    // the render thread records meanwhile is neither lost nor handed over twice.
    void take(std::vector<Call>& calls, std::vector<unsigned int>& failed)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        calls.clear();
        calls.swap(mCalls);
        failed.clear();
        failed.swap(mFailed);
        mReasons.clear();
    }

    // Read on the render thread while the test may switch it.
    std::atomic<bool> mGrab{true};
    // Called on the render thread after a failed run is recorded; set before the run.
    std::function<void(unsigned int)> mOnFailed;

private:
    std::mutex mMutex;
    std::vector<Call> mCalls;
    std::vector<unsigned int> mFailed;
    std::vector<std::string> mReasons;
};

// A 4x4 RGBA8 image of one grey level.
inline Parvora::shared_ptr<Parvora::InputImage> greyImage(unsigned char level)
{
    std::vector<unsigned char> pixels(4 * 4 * 4, level);
    ParvexTexture_ texture{};
    texture.pixels = pixels.data();
    texture.width = 4;
    texture.height = 4;
    texture.format = ParvexPixelFormat_RGBA8;
    return Parvora::InputImage::create(texture, 0);
}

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

// Gives the instance every value of the source instance of the same graph: numbers, texts, images
// and output format overrides.
inline void copyValues(const Parvora::GraphInstance& source, Parvora::GraphInstance& target)
{
    using namespace Parvora;
    for (std::size_t i = 0; i < source.getInputs().size(); ++i)
    {
        const InputInstanceBase* from = source.getInputs()[i].get();
        InputInstanceBase* to = target.getInputs().at(i).get();
        if (const auto* image = dynamic_cast<const InputInstanceImage*>(from))
            dynamic_cast<InputInstanceImage&>(*to).setImage(image->getImage());
        else if (const auto* text = dynamic_cast<const InputInstanceString*>(from))
            dynamic_cast<InputInstanceString&>(*to).setString(text->getString());
        else
        {
            const auto& number = dynamic_cast<const InputInstanceNumericalBase&>(*from);
            auto& into = dynamic_cast<InputInstanceNumericalBase&>(*to);
            // The raw bytes of the value: exact, where a value read back from text may round.
            std::memcpy(const_cast<void*>(into.getRawData()), number.getRawData(), number.getRawSize());
        }
    }
    for (std::size_t j = 0; j < source.getOutputs().size(); ++j)
        if (source.getOutputs()[j]->mFormatOverridden)
            target.getOutputs().at(j)->overrideFormat(source.getOutputs()[j]->mFormatOverride);
}

// The pixels of every output (in the instance's order) that a fresh renderer computes from the
// instance's values.
inline std::vector<Pixels> referencePixels(const Parvora::GraphInstance& values)
{
    const Parvora::shared_ptr<Parvora::GraphInstance> made = Parvora::GraphInstance::create(values.shareDesc());
    Parvora::GraphInstance& fresh = *made;
    copyValues(values, fresh);
    RecordingCallbacks recorder;
    std::vector<Pixels> pixels(fresh.getOutputs().size());
    {
        Parvora::Renderer renderer{Parvora::RenderOptions()};
        renderer.setRenderCallbacks(&recorder);
        renderer.push(fresh);
        renderer.run(0, 0);
    }
    for (const RecordingCallbacks::Call& call : recorder.calls())
        for (std::size_t j = 0; j < fresh.getOutputs().size(); ++j)
            if (call.output == fresh.getOutputs()[j].get())
                pixels[j] = call.pixels;
    for (std::size_t j = 0; j < pixels.size(); ++j)
        EXPECT_FALSE(pixels[j].bytes.empty()) << "no image of " << fresh.getOutputs()[j]->mDesc.mIdentifier.c_str();
    return pixels;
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

    // Each output of the graph that the recorder saw computed (by that run, or by any when run is
    // 0) delivered the expected pixels of its position; answers how many times each was computed.
    std::vector<int> expectDeliveredPixels(const Parvora::GraphInstance& graph, const std::vector<Pixels>& expected,
                                           unsigned int run = 0)
    {
        std::vector<int> computed(graph.getOutputs().size(), 0);
        for (const RecordingCallbacks::Call& call : mRecorder.calls())
        {
            if (run != 0 && call.runUid != run)
                continue;
            for (std::size_t j = 0; j < graph.getOutputs().size(); ++j)
            {
                if (call.output != graph.getOutputs()[j].get())
                    continue;
                ++computed[j];
                EXPECT_EQ(call.pixels, expected.at(j)) << call.output->mDesc.mIdentifier.c_str();
            }
        }
        return computed;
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
    // every output of it in the instance's format. library: the engine library the renderer was
    // switched to (null for the linked CPU engine), whose own functions read its engine.
    void expectEngineHoldsInstance(Parvora::GraphInstance& graph, void* library = nullptr)
    {
        using ReadInput = decltype(&pvxtestReadInput);
        using GetOutputDesc = decltype(&parvexHandleGetOutputDesc);
        const auto readInput =
            library != nullptr ? reinterpret_cast<ReadInput>(dlsym(library, "pvxtestReadInput")) : &pvxtestReadInput;
        const auto getOutputDesc = library != nullptr
                                       ? reinterpret_cast<GetOutputDesc>(dlsym(library, "parvexHandleGetOutputDesc"))
                                       : &parvexHandleGetOutputDesc;
        ASSERT_NE(readInput, nullptr);
        ASSERT_NE(getOutputDesc, nullptr);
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
            ASSERT_EQ(readInput(engine().mHandle, index, words.data(), 256, &count, &record), 0u) << name;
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
            ASSERT_EQ(getOutputDesc(engine().mHandle, index, &desc), 0u);
            const int expected = output.mFormatOverridden && output.mFormatOverride.format != -1
                                     ? output.mFormatOverride.format
                                     : output.mDesc.mFormat;
            EXPECT_EQ(desc.format, expected) << "format of " << output.mDesc.mIdentifier.c_str();
        }
    }

    // A run of every output of the graph computes each once from the instance's values, which the
    // engine then holds.
    void expectNextRunComputesFromTheInstance(Parvora::GraphInstance& graph)
    {
        const std::vector<Pixels> expected = referencePixels(graph);
        mRecorder.clear();
        for (const Parvora::OutputInstancePtr& output : graph.getOutputs())
            output->flagAsDirty();
        mRenderer->push(graph);
        mRenderer->run(0, 0);
        EXPECT_EQ(mRecorder.calls().size(), graph.getOutputs().size());
        expectDeliveredPixels(graph, expected);
        expectEngineHoldsInstance(graph);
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
