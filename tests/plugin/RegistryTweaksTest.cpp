// The registry's tweak operations: create, find, sync, reset and apply.

#include <parvex/framework/inputinstance.h>

#include "RegistryFixture.h"
#include "zolt/CommandText.h"

using Parvora::InputInstanceNumerical;
using Parvora::Math::Vector2;
using Parvora::Math::Vector3;

namespace {

// Before each test, the fixture loads the showcase archive under "K" on top of the shared registry
// set-up.
class RegistryTweaksTest : public RegistryFixture {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        ASSERT_EQ(load("K", sample("showcase")), 0);
    }

    // A missing tweak throws runtime_error. A tweak whose input is not numerical of type T throws
    // std::bad_cast from the dynamic_cast of a reference.
    template <class T>
    InputInstanceNumerical<T>& numeric(const std::string& id)
    {
        TweakBase* t = registry->getTweak("K", id);
        if (!t)
            throw std::runtime_error("no tweak " + id);
        return dynamic_cast<InputInstanceNumerical<T>&>(*t->inputInst());
    }

    // A channel that does not convert to a number fails the current test, but the read still
    // returns.
    double number(const std::string& channel)
    {
        double v = 0.0;
        EXPECT_TRUE(value(material, channel).toFloat(v)) << channel;
        return v;
    }
};

TEST_F(RegistryTweaksTest, CreateStoresOneTweakPerKeyAndHandsOutItsCommand)
{
    // The command that is returned creates the material's channel for the tweak; the caller runs
    // it.
    const std::string command = registry->createTweakLink(material, "K", "$randomseed");
    TweakBase* first = registry->getTweak("K", "$randomseed");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(command, first->channelCommand(material.GetIdentity()));
    // The channel in the command is named after the identifier without its leading '$'.
    EXPECT_EQ(command.rfind("!channel.create \"randomseed\" integer", 0), 0u) << command;
    // The tweak is stored under the button index of key, current graph and identifier.
    ASSERT_EQ(registry->findEntry("K")->mTweaks.count("K>0>$randomseed"), 1u);

    // Again: the new tweak replaces the first.
    registry->createTweakLink(material, "K", "$randomseed");
    ParvexEntry* entry = registry->findEntry("K");
    EXPECT_EQ(entry->mTweaks.size(), 1u);
    EXPECT_EQ(entry->mTweaks.begin()->first, "K>0>$randomseed");

    // Nothing for an unknown key or identifier; an input of four integers gets a tweak
    // without channels.
    EXPECT_EQ(registry->createTweakLink(material, "other", "$randomseed"), "");
    EXPECT_EQ(registry->createTweakLink(material, "K", "no_such_input"), "");
    EXPECT_EQ(registry->createTweakLink(material, "K", "board"), "") << "an output, not an input";
    EXPECT_EQ(entry->mTweaks.size(), 1u);
    // For this input, no command is returned, but a tweak is still stored, which raises the count
    // to two.
    EXPECT_EQ(registry->createTweakLink(material, "K", "levels"), "");
    EXPECT_EQ(entry->mTweaks.size(), 2u);
}

TEST_F(RegistryTweaksTest, AnInvalidItemStillStoresTheTweak)
{
    // With an invalid item, no command comes back, yet the tweak is stored all the same.
    EXPECT_EQ(registry->createTweakLink(CZtUser_Item(), "K", "cells"), "");
    ASSERT_NE(registry->getTweak("K", "cells"), nullptr);
    // A later call with a valid item replaces it and hands out its command.
    EXPECT_NE(registry->createTweakLink(material, "K", "cells"), "");
    EXPECT_EQ(registry->getTweaksFromParvex("K").size(), 1u);
}

TEST_F(RegistryTweaksTest, LookupsOfMissingTweaksChangeNothing)
{
    // Running the returned command creates the "cells" channel on the material.
    runOk(registry->createTweakLink(material, "K", "cells"));
    EXPECT_EQ(registry->getTweak("K", "tint_a"), nullptr);
    EXPECT_EQ(registry->getTweaksFromParvex("K").size(), 1u);

    // An input of the current graph without a tweak: nothing is written.
    runOk("!channel.create tint_b float vecRGB item:" + zt::Quote(material.GetIdentity()));
    // syncTweak returns -1 for a name with no tweak, whether or not a channel by that name exists,
    // and writes nothing.
    EXPECT_EQ(registry->syncTweak("K", "tint_b"), -1);
    EXPECT_EQ(number("tint_b.R"), 0.0);
    EXPECT_EQ(registry->syncTweak("K", "nothing"), -1);
    // A stored tweak writes its input's current value, 8, into the channel.
    EXPECT_EQ(registry->syncTweak("K", "cells"), 0);
    EXPECT_EQ(number("cells"), 8.0);
}

// manyGraphs(11) gives graph indices up to 10, so two tweaks on one identifier differ only in the
// graph number within the key.
TEST_F(RegistryTweaksTest, TweakKeysSortByteByByte)
{
    ASSERT_EQ(load("M", manyGraphs(11)), 0);
    registry->setGraphIndexFromName("M", 2);
    registry->createTweakLink(material, "M", "$randomseed");
    registry->setGraphIndexFromName("M", 10);
    registry->createTweakLink(material, "M", "$randomseed");
    // Tweaks come back in map key order, comparing byte by byte. "M>10>..." sorts before "M>2>..."
    // because '1' is less than '2'.
    std::vector<TweakBase*> tweaks = registry->getTweaksFromParvex("M");
    ASSERT_EQ(tweaks.size(), 2u);
    const ParvexGraphInstances& graphs = registry->getAllInstancesFromName("M");
    EXPECT_EQ(&tweaks[0]->inputInst()->mParentGraph, graphs[10].get()) << "M>10> sorts before M>2>";
    EXPECT_EQ(&tweaks[1]->inputInst()->mParentGraph, graphs[2].get());
}

TEST_F(RegistryTweaksTest, ApplyReadsEveryTweakAtTheTimeAndAnswersAnyChange)
{
    ASSERT_EQ(load("F", pack("flat", kFlatXml, kFlatRecipes)), 0);
    setUpTweaks(material, "F");
    // Right after set-up, the channels hold the values the engine already has, so nothing changes.
    EXPECT_FALSE(registry->applyTweaks(material, "F", 0.0)) << "the channels hold the engine's values";

    // The first tweak in key order ("$outputsize") and the last ("tint") see new values at
    // time 3: the first change does not stop the others from reading.
    const int sizeX = material.ChannelIndex("outputsize.X");
    ASSERT_EQ(scene->setChannelKey(*material.raw(), sizeX, 0.0, zolt::Value::integer(2)), ZT_OK);
    ASSERT_EQ(scene->setChannelKey(*material.raw(), sizeX, 3.0, zolt::Value::integer(5)), ZT_OK);
    write(material, "tint.B", zolt::Value::real(0.5));
    EXPECT_TRUE(registry->applyTweaks(material, "F", 3.0));
    auto* size = dynamic_cast<InputInstanceNumerical<Vector2<int>>*>(registry->getTweak("F", "$outputsize")->inputInst());
    auto* tint = dynamic_cast<InputInstanceNumerical<Parvora::Math::Vector4<float>>*>(
        registry->getTweak("F", "tint")->inputInst());
    ASSERT_TRUE(size && tint);
    // At time 3, X reads its key value of 5 while Y keeps 2; tint's third component now holds 0.5.
    EXPECT_EQ(size->getValue(), Vector2<int>(5, 2));
    EXPECT_EQ(tint->getValue()[2], 0.5f);
    EXPECT_FALSE(registry->applyTweaks(material, "F", 3.0));

    // Without a time, the selection's time is used.
    CZtUser_SelectionService selection;
    // The selection's time is set to 0, so the call without a time reads X at its time-0 key.
    selection.SetTime(0.0);
    EXPECT_TRUE(registry->applyTweaks(material, "F"));
    EXPECT_EQ(size->getValue(), Vector2<int>(2, 2));

    // An item outside any scene has no reader.
    EXPECT_FALSE(registry->applyTweaks(CZtUser_Item(), "F", 0.0));
}

TEST_F(RegistryTweaksTest, AnImageInputWithoutClipIsClearedOnEveryApplication)
{
    setUpTweaks(material, "K");
    std::string text;
    ASSERT_TRUE(value(material, "stencil").toString(text));
    // An empty image input is shown in its channel as the text "(none)".
    EXPECT_EQ(text, "(none)") << "the first load writes the empty image as (none)";
    // The image input is cleared again on each call and counted as a change, so the call returns
    // true even when nothing else moved.
    EXPECT_TRUE(registry->applyTweaks(material, "K", 0.0));
    EXPECT_TRUE(registry->applyTweaks(material, "K", 0.0));
}

TEST_F(RegistryTweaksTest, ResetWritesTheDefaultsOfTheCurrentGraphOnly)
{
    setUpTweaks(material, "K");
    // Setting the engine inputs directly, then syncing, writes them into the channels, which is
    // why cells then reads 40.
    numeric<int>("cells").setValue(40);
    numeric<Vector3<float>>("tint_b").setValue(Vector3<float>(0.f, 0.f, 0.f));
    EXPECT_EQ(registry->syncTweaks("K"), 0);
    EXPECT_EQ(number("cells"), 40.0);

    // The second graph shares the output-size channel; its tweaks stay in the map.
    registry->setGraphIndexFromName("K", 1);
    setUpTweaks(material, "K");
    EXPECT_EQ(number("outputsize.X"), 6.0);
    registry->setGraphIndexFromName("K", 0);
    const ParvexGraphInstances& graphs = registry->getAllInstancesFromName("K");
    // Graph 1's tweaks are kept alongside graph 0's, so the map holds one tweak per input of both
    // graphs.
    EXPECT_EQ(registry->getTweaksFromParvex("K").size(), graphs[0]->getInputs().size() + graphs[1]->getInputs().size());

    // Only graph 0's defaults are written, both to the engine inputs and to the channels: cells
    // returns to 8, tint_b.G to 0.8, and the shared output size to graph 0's value of 7.
    EXPECT_EQ(registry->resetTweaks("K"), 0);
    EXPECT_EQ(numeric<int>("cells").getValue(), 8);
    EXPECT_EQ(number("cells"), 8.0);
    EXPECT_FLOAT_EQ(number("tint_b.G"), 0.8f);
    EXPECT_EQ(number("outputsize.X"), 7.0) << "graph 0's output size, not the other graph's";
}

TEST_F(RegistryTweaksTest, AddInputImageDoesNothing)
{
    setUpTweaks(material, "K");
    // The call returns 0 but leaves the stencil input without an image.
    EXPECT_EQ(registry->addInputImage(make("videoStill"), "K", "stencil"), 0);
    EXPECT_FALSE(dynamic_cast<Parvora::InputInstanceImage&>(*registry->getTweak("K", "stencil")->inputInst())
                     .getImage());
}

} // namespace
