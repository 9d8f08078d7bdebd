// After an engine switch the next push brings every value of the instances to the new engine:
// numbers, texts, images and output formats, whatever the instances' change marks say, also when
// the switch drops a job (one being built, one that took the hand-over of a failed link).

#include "renderfixture.h"

#include <parvex/framework/renderer.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{

using namespace Parvora;
using ParvoraTest::inputIndex;
using ParvoraTest::numeric;
using ParvoraTest::Pixels;

// Takes the output's result: its format, size and pixels (format -1 when there is none).
Pixels take(OutputInstance& output)
{
    RenderResultPtr result = output.grabResult();
    return result ? ParvoraTest::pixelsOf(*result) : Pixels();
}

class SwitchCarriesValues : public ParvoraTest::RenderFixture
{
public:
    enum Before
    {
        // The instances were computed: every change mark is taken.
        Computed,
        // A run whose link failed handed its values over to a job being built, which the switch drops.
        FailedLink,
        // One run waits held in the chain and a job is being built when the switch comes.
        Pending
    };

    // The noise graph of the showcase (numbers, a text, an image) and its gradient graph.
    GraphInstance* mNoise = nullptr;
    GraphInstance* mGradient = nullptr;

    static void setText(GraphInstance& graph, const char* text)
    {
        dynamic_cast<InputInstanceString&>(*graph.getInputs()[inputIndex(graph, "label")]).setString(string(text));
    }

    static void setImage(GraphInstance& graph, const shared_ptr<InputImage>& image)
    {
        dynamic_cast<InputInstanceImage&>(*graph.getInputs()[inputIndex(graph, "stencil")]).setImage(image);
    }

    static void overrideFormat(GraphInstance& graph, std::size_t output, int format)
    {
        OutputFormat override;
        override.format = format;
        graph.getOutputs().at(output)->overrideFormat(override);
    }

protected:
    void SetUp() override
    {
        openSample("showcase");
        mNoise = &instantiate();
        mGradient = mInstances.back().get();
        prepare(*mNoise, *mGradient);
        makeRenderer();
        mRecorder.mGrab = false;
    }

    void TearDown() override
    {
        pvxtestFailNextHandleInit(0);
        RenderFixture::TearDown();
        for (void* library : mLibraries)
            dlclose(library);
    }

    // Small outputs, so that every case computes quickly.
    static void prepare(GraphInstance& noise, GraphInstance& gradient)
    {
        numeric<Math::Vector2<int>>(noise, "$outputsize").setValue(Math::Vector2<int>(4, 4));
        numeric<Math::Vector2<int>>(gradient, "$outputsize").setValue(Math::Vector2<int>(4, 4));
    }

    void* gpu()
    {
        void* library = dlopen(PARVEX_GPU_ENGINE_PATH, RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(library, nullptr) << dlerror();
        mLibraries.push_back(library);
        return library;
    }

    void switchTo(void* library)
    {
        ASSERT_TRUE(mRenderer->switchEngineLibrary(library));
        mLibrary = library;
        EXPECT_EQ(mRenderer->getCurrentVersion().engineId, library != nullptr ? 1u : 2u);
    }

    // Every output of both graphs computed by one synchronous run: their pixels, by output.
    std::map<const OutputInstance*, Pixels> renderAll(Renderer& renderer, GraphInstance& noise, GraphInstance& gradient)
    {
        for (GraphInstance* graph : {&noise, &gradient})
        {
            for (const OutputInstancePtr& output : graph->getOutputs())
            {
                while (output->grabResult())
                {
                }
                output->flagAsDirty();
            }
            renderer.push(*graph);
        }
        renderer.run(0, 0);
        std::map<const OutputInstance*, Pixels> pixels;
        for (GraphInstance* graph : {&noise, &gradient})
            for (const OutputInstancePtr& output : graph->getOutputs())
                pixels[output.get()] = take(*output);
        return pixels;
    }

    // The pixels a renderer that never switched computes for instances given the same changes.
    std::map<std::string, Pixels> reference(const std::function<void(GraphInstance&, GraphInstance&)>& change)
    {
        Parvora::vector<shared_ptr<GraphInstance>> instances;
        Parvora::instantiate(instances, *mPackages.back());
        prepare(*instances[0], *instances[1]);
        change(*instances[0], *instances[1]);
        std::map<std::string, Pixels> byName;
        for (const shared_ptr<GraphInstance>& graph : instances)
        {
            const std::vector<Pixels> pixels = ParvoraTest::referencePixels(*graph);
            for (std::size_t j = 0; j < pixels.size(); ++j)
                byName[graph->getOutputs()[j]->mDesc.mIdentifier.c_str()] = pixels[j];
        }
        return byName;
    }

    // One synchronous run of every output: the engine holds every value and computes the pixels of
    // the reference.
    void expectComputesLike(const std::map<std::string, Pixels>& expected)
    {
        const std::map<const OutputInstance*, Pixels> computed = renderAll(*mRenderer, *mNoise, *mGradient);
        expectEngineHoldsInstance(*mNoise, mLibrary);
        expectEngineHoldsInstance(*mGradient, mLibrary);
        for (const auto& entry : computed)
        {
            const char* name = entry.first->mDesc.mIdentifier.c_str();
            ASSERT_NE(entry.second.format, -1) << "no result for " << name;
            const int format = entry.first->mFormatOverridden ? entry.first->mFormatOverride.format
                                                              : entry.first->mDesc.mFormat;
            EXPECT_EQ(entry.second.format, format) << name;
            EXPECT_EQ(entry.second, expected.at(name)) << "pixels of " << name;
        }
    }

    // Brings the renderer to the given situation, the changes made on the way.
    void before(Before situation, const std::function<void(GraphInstance&, GraphInstance&)>& change)
    {
        switch (situation)
        {
        case Computed:
            change(*mNoise, *mGradient);
            renderAll(*mRenderer, *mNoise, *mGradient);
            break;
        case FailedLink:
        {
            // Linked with the noise graph alone; the failed run brings the gradient graph (a relink).
            mRenderer->push(*mNoise);
            mRenderer->run(0, 0);
            change(*mNoise, *mGradient);
            pvxtestFailNextHandleInit(Parvex_ErrorBadBinary);
            mRenderer->push(*mNoise);
            mRenderer->push(*mGradient);
            const unsigned int failed = mRenderer->run(Renderer::Run_Asynchronous, 0);
            impl().waitRender();
            ASSERT_EQ(mRecorder.failedRuns(), std::vector<unsigned int>{failed});
            // The next job, being built, takes the failed run's values over when the switch
            // cleans up, and the switch then drops it.
            for (const OutputInstancePtr& output : mNoise->getOutputs())
                output->flagAsDirty();
            mRenderer->push(*mNoise);
            break;
        }
        case Pending:
            change(*mNoise, *mGradient);
            mRenderer->hold();
            mRenderer->push(*mNoise);
            mRenderer->run(Renderer::Run_Asynchronous, 0);
            // The job being built takes the text's change mark, and the switch drops it.
            setText(*mNoise, "pending");
            mRenderer->push(*mNoise);
            mRenderer->push(*mGradient);
            break;
        }
    }

    std::vector<void*> mLibraries;
    // The library of the current engine; null for the linked CPU engine.
    void* mLibrary = nullptr;
};

TEST_F(SwitchCarriesValues, ToTheOtherEngineAndBack)
{
    using Change = std::function<void(GraphInstance&, GraphInstance&)>;
    const shared_ptr<InputImage> grey = ParvoraTest::greyImage(200);
    struct Case
    {
        const char* name;
        Change change;
    };
    const Case cases[] = {
        {"the descriptions' values", [](GraphInstance&, GraphInstance&) {}},
        {"a text and an image",
         [&](GraphInstance& noise, GraphInstance&) {
             setText(noise, "second \xC3\xA9");
             setImage(noise, grey);
         }},
        {"numbers, a text, an image and formats of both graphs",
         [&](GraphInstance& noise, GraphInstance& gradient) {
             numeric<int>(noise, "cells").setValue(12);
             numeric<Math::Vector3<float>>(noise, "tint_b").setValue(Math::Vector3<float>(0.25f, 0.5f, 0.75f));
             setText(noise, "third");
             setImage(noise, grey);
             overrideFormat(noise, 0, ParvexPixelFormat_L16);
             numeric<float>(gradient, "direction").setValue(0.25f);
             overrideFormat(gradient, 1, ParvexPixelFormat_RGBA8);
         }},
    };
    const struct
    {
        const char* name;
        Before situation;
    } situations[] = {{"computed", Computed}, {"after a failed link", FailedLink}, {"with jobs pending", Pending}};
    for (const auto& situation : situations)
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + ", " + situation.name);
            // In the pending situation the text ends as "pending" whatever the case set.
            const Change final = situation.situation == Pending
                                     ? Change([&](GraphInstance& noise, GraphInstance& gradient) {
                                           c.change(noise, gradient);
                                           setText(noise, "pending");
                                       })
                                     : c.change;
            const std::map<std::string, Pixels> expected = reference(final);
            before(situation.situation, c.change);
            if (HasFatalFailure())
                return;

            switchTo(gpu());
            expectComputesLike(expected);
            // Back to the linked engine with nothing changed since the last push.
            switchTo(nullptr);
            expectComputesLike(expected);

            mRenderer.reset();
            mInstances.clear();
            mRecorder.clear();
            mNoise = &instantiate();
            mGradient = mInstances.back().get();
            prepare(*mNoise, *mGradient);
            makeRenderer();
            mRecorder.mGrab = false;
        }
}

// The texts and images a renderer's pushes took go to another renderer that is given the same
// instances, as after a switch.
TEST_F(SwitchCarriesValues, ASecondRendererGetsTheTextsAndImagesTheFirstTook)
{
    setText(*mNoise, "first");
    setImage(*mNoise, ParvoraTest::greyImage(60));
    renderAll(*mRenderer, *mNoise, *mGradient);
    const std::map<std::string, Pixels> expected = reference([](GraphInstance& noise, GraphInstance&) {
        setText(noise, "first");
        setImage(noise, ParvoraTest::greyImage(60));
    });
    mRenderer.reset();
    makeRenderer();
    mRecorder.mGrab = false;
    expectComputesLike(expected);
}

} // namespace
