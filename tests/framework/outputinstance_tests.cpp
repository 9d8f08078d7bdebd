/*
 * Tests the queue of render tokens on each output of a graph instance, where grabResult hands over
 * the oldest computed result and drops tokens that were taken, cancelled or pushed twice. The
 * fixture parses a package with one graph, three outputs and one float input, and builds a
 * GraphInstance from it. A counting allocator is installed for the whole test, so TearDown can
 * check that results, tokens and instances gave back their memory. Later tests cover releasing
 * tokens by engine, the dirty flag read by queueRender, and format overrides that make one output
 * depend on another.
 */
#include "countingcallbacks.h"

#include <parvex/framework/graphinstance.h>
#include <parvex/framework/package.h>

#include "engine.h"
#include "newobject.h"
#include "rendertoken.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>

namespace
{

using namespace Parvora;
using Details::RenderToken;
using ParvoraTest::CountingCallbacks;
using ParvoraTest::ScopedCallbacks;

class OutputInstances : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The count is read before parseXml, so the graph the parse adds counts as growth that
        // TearDown must see returned.
        mPackageBlocks = mCallbacks.live();
        // The input's alteroutputs names uid 1, which is output(0); setting this input is what
        // dirties output(0) in QueueRenderTakesTheDirtyFlagOnce.
        ASSERT_TRUE(mPackage.parseXml("<pvxdescription asmuid=\"1\"><graphs><graph><outputs>"
                                      "<output uid=\"1\"/><output uid=\"2\"/><output uid=\"3\"/></outputs>"
                                      "<inputs><input identifier=\"f\" uid=\"10\" type=\"0\" alteroutputs=\"1\"/>"
                                      "</inputs></graph></graphs></pvxdescription>"));
        mGraph = GraphInstance::create(mPackage.shareGraph(0));
    }

    void TearDown() override
    {
        // The instance holds a graph shared from the package, so it is dropped before the
        // package's graphs are cleared.
        mGraph.reset();
        mPackage.mGraphs.clear();
        // clear() alone keeps the vector's storage, and that block would still be counted against
        // the baseline.
        mPackage.mGraphs.shrink_to_fit();
        EXPECT_EQ(mCallbacks.live(), mPackageBlocks) << "results, tokens or instances leaked";
    }

    // Outputs follow document order, so index 0 is uid 1, index 1 is uid 2 and index 2 is uid 3;
    // the dependency checks below rely on this mapping.
    OutputInstance& output(std::size_t i) { return *mGraph->getOutputs()[i]; }

    // A result of the given engine whose texture is recognisable by its width.
    RenderResult* result(std::uint16_t width, Details::Engine* engine = nullptr, std::uint32_t platform = 0)
    {
        // Platform 0 is the one getTexture accepts; a result built with any other platform throws
        // when its texture is read.
        TextureAgnostic texture{};
        texture.mTexture.width = width;
        texture.mPlatform = platform;
        return Details::newObject<RenderResult>(texture, nullptr, engine);
    }

    shared_ptr<RenderToken> pushToken(OutputInstance& out)
    {
        // The test keeps its own reference, so it can fill or cancel the token while the queue
        // still holds it.
        shared_ptr<RenderToken> token(Details::newObject<RenderToken>());
        out.push(token);
        return token;
    }

    // mCallbacks is declared before mInstall so it outlives the installer, and mPackage comes
    // after both so every package allocation goes through the counting callbacks.
    CountingCallbacks mCallbacks;
    ScopedCallbacks mInstall{mCallbacks};
    PackageDesc mPackage;
    // The blocks of the empty package (its core).
    std::size_t mPackageBlocks = 0;
    shared_ptr<GraphInstance> mGraph;
};

TEST_F(OutputInstances, AnEmptyQueueGivesNothing)
{
    EXPECT_FALSE(output(0).grabResult());
}

TEST_F(OutputInstances, AResultIsHandedOverOnceAndItsTokenLeavesTheQueueAfterwards)
{
    shared_ptr<RenderToken> token = pushToken(output(0));
    // An uncomputed token blocks nothing and is not removed.
    EXPECT_FALSE(output(0).grabResult()) << "not computed yet";
    EXPECT_EQ(output(0).mRenderTokens.size(), 1u) << "a live, uncomputed token stays";

    token->fill(result(7));
    RenderResultPtr taken = output(0).grabResult();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->getTexture().width, 7);
    // Removal is lazy: the token that was computed and taken is dropped by the next grab, not by
    // the grab that took its result.
    EXPECT_FALSE(output(0).grabResult());
    EXPECT_TRUE(output(0).mRenderTokens.empty()) << "computed and taken: removed by the next grab";
    EXPECT_TRUE(token->mComputed);
}

TEST_F(OutputInstances, TheOldestWaitingResultComesFirst)
{
    shared_ptr<RenderToken> first = pushToken(output(1));
    shared_ptr<RenderToken> second = pushToken(output(1));
    // The results are filled in reverse order, yet grabs follow push order, so width 1 comes out
    // first.
    second->fill(result(2));
    first->fill(result(1));
    RenderResultPtr a = output(1).grabResult();
    RenderResultPtr b = output(1).grabResult();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->getTexture().width, 1);
    EXPECT_EQ(b->getTexture().width, 2);
    EXPECT_FALSE(output(1).grabResult());
}

TEST_F(OutputInstances, ASecondFillReplacesAndReleasesTheUntakenResult)
{
    Details::Engine engine;
    shared_ptr<RenderToken> token = pushToken(output(0));
    token->fill(result(1, &engine));
    // Refilling before any grab sends the first result's texture to its engine's release queue and
    // raises mReleasePending.
    token->fill(result(2, &engine));
    ASSERT_EQ(engine.mReleaseQueue.size(), 1u);
    EXPECT_EQ(engine.mReleaseQueue.front().mTexture.width, 1);
    EXPECT_TRUE(engine.mReleasePending);
    // The temporary pointer dies at the end of this statement, which queues the second texture for
    // release.
    EXPECT_EQ(output(0).grabResult()->getTexture().width, 2);
    // The taken result went back to its engine when its owner dropped it.
    EXPECT_EQ(engine.mReleaseQueue.size(), 2u);
}

TEST_F(OutputInstances, ACancelledTokenHandsNothingOverAndLeaves)
{
    Details::Engine engine;
    shared_ptr<RenderToken> token = pushToken(output(0));
    token->fill(result(1, &engine));
    // After cancelling, the token still owns its result until its last reference goes at the reset
    // below.
    token->canceled();
    EXPECT_FALSE(output(0).grabResult());
    EXPECT_TRUE(output(0).mRenderTokens.empty());
    token.reset();
    EXPECT_EQ(engine.mReleaseQueue.size(), 1u) << "the untaken result dies with its token";
}

TEST_F(OutputInstances, ARequeuedTokenDropsItsFirstEntryAndServesFromTheSecond)
{
    shared_ptr<RenderToken> token = pushToken(output(2));
    // The extra reference is taken so the same token can sit in the queue twice.
    token->incrRef();
    output(2).push(token);
    EXPECT_EQ(output(2).mRenderTokens.size(), 2u);
    EXPECT_FALSE(output(2).grabResult());
    EXPECT_EQ(output(2).mRenderTokens.size(), 1u) << "the extra entry goes even before a result";
    token->fill(result(5));
    RenderResultPtr taken = output(2).grabResult();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->getTexture().width, 5);
    // After the two pushes and the grabs, the token's push count is expected to be one.
    EXPECT_EQ(token->mPushRefs, 1u);
}

TEST_F(OutputInstances, ReleasingAnEnginesTokensKeepsTheOthers)
{
    Details::Engine oldEngine;
    Details::Engine newEngine;
    EXPECT_NE(oldEngine.mInstanceUid, newEngine.mInstanceUid);
    EXPECT_NE(oldEngine.mInstanceUid & 0x80000000u, 0u);
    pushToken(output(0))->fill(result(1, &oldEngine));
    pushToken(output(0))->fill(result(2, &newEngine));
    pushToken(output(0))->fill(result(3, &oldEngine));
    pushToken(output(0)); // no result yet

    // Only the two tokens holding results of oldEngine leave, and their textures go to that
    // engine; the new-engine token and the empty token stay.
    output(0).releaseTokensOwnedByEngine(oldEngine.mInstanceUid);
    EXPECT_EQ(output(0).mRenderTokens.size(), 2u);
    EXPECT_EQ(oldEngine.mReleaseQueue.size(), 2u);
    EXPECT_TRUE(newEngine.mReleaseQueue.empty());
    // The new-engine token is older than the empty one, so its result is served first.
    RenderResultPtr kept = output(0).grabResult();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->getTexture().width, 2);
}

TEST_F(OutputInstances, AResultThatGaveUpItsTextureDoesNotReleaseIt)
{
    Details::Engine engine;
    RenderResultPtr owned(result(9, &engine));
    // Once the texture has been released, destroying the result queues nothing on the engine.
    const TextureAgnostic texture = owned->releaseTexture();
    EXPECT_EQ(texture.mTexture.width, 9);
    owned.reset();
    EXPECT_TRUE(engine.mReleaseQueue.empty());

    RenderResultPtr foreign(result(1, nullptr, 1));
    try
    {
        // The texture was made for platform 1 but read as platform 0, so getTexture throws a
        // logic_error carrying the text of the failed check.
        foreign->getTexture();
        ADD_FAILURE() << "a texture of platform 1 was served as platform 0";
    }
    catch (const std::logic_error& error)
    {
        EXPECT_EQ(std::string(error.what()), "isPlatformMatch(texture)");
    }
}

TEST_F(OutputInstances, QueueRenderTakesTheDirtyFlagOnce)
{
    // A new output starts dirty, and queueRender reports the flag and clears it.
    EXPECT_TRUE(output(0).queueRender());
    EXPECT_FALSE(output(0).queueRender());
    output(0).flagAsDirty();
    EXPECT_TRUE(output(0).queueRender());
    // Setting an input whose alteroutputs names this output dirties it again.
    dynamic_cast<InputInstanceNumerical<float>&>(*mGraph->getInputs()[0]).setValue(1.0f);
    EXPECT_TRUE(output(0).queueRender());
}

TEST_F(OutputInstances, FormatOverridesTieDependentsToTheirSources)
{
    // The first queueRender on each output clears its initial dirty flag, so later results show
    // only what the override and invalidate calls set.
    for (const OutputInstancePtr& each : mGraph->getOutputs())
        each->queueRender();

    OutputFormat format;
    format.perComponent[0].outputUid = 1;
    // The unknown uid is dropped and stored as 0, as checked below.
    format.perComponent[1].outputUid = 99; // no such output
    // The override dirties output(2) and registers it as a dependent of output(0), which is uid 1.
    output(2).overrideFormat(format);
    EXPECT_TRUE(output(2).mFormatOverridden);
    EXPECT_TRUE(output(2).queueRender());
    EXPECT_EQ(output(2).mFormatOverride.perComponent[1].outputUid, 0u);
    ASSERT_EQ(output(0).mDependents.size(), 1u);
    EXPECT_EQ(output(0).mDependents[0], &output(2));

    // Invalidating the source marks its dependent, one level only.
    output(0).invalidate();
    EXPECT_TRUE(output(2).queueRender());
    EXPECT_FALSE(output(1).queueRender());

    // Taking the component from output 2 instead moves the dependency.
    format.perComponent[0].outputUid = 2;
    output(2).overrideFormat(format);
    EXPECT_TRUE(output(0).mDependents.empty());
    ASSERT_EQ(output(1).mDependents.size(), 1u);
    output(0).invalidate();
    // This queueRender clears the flag, so the second invalidate of output(0), which no longer has
    // output(2) as a dependent, leaves it clean.
    EXPECT_TRUE(output(2).queueRender()); // still dirty from the override itself
    output(0).invalidate();
    EXPECT_FALSE(output(2).queueRender());
    EXPECT_TRUE(OutputFormat() == OutputFormat());
    EXPECT_TRUE(format != OutputFormat());
    OutputFormat unordered;
    // Comparing the NaN field fails, so the formats differ even from themselves.
    unordered.perComponent[3].levelMax = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(unordered != unordered) << "a NaN level equals nothing";
}

} // namespace
