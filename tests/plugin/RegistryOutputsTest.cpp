// The registry's activated outputs: activation, toggles, image-map names, copies for a
// duplicated item and images for the output clips.

#include "RegistryFixture.h"

namespace {

// Each test starts with the "showcase" sample loaded as K1 on the material item; the checks below
// use graph 0's "noise", "mask" and "stencil" and graph 1's "board" and "ramp".
class RegistryOutputsTest : public RegistryFixture {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        ASSERT_EQ(load("K1", sample("showcase")), 0);
    }

    ParvexOutputUserData* data(const std::string& key, unsigned graph, const std::string& id)
    {
        return ParvexOutputUserData::get(registry->getOutputFromName(key, graph, id));
    }

    // The stored outputs come back as a map, so the keys are in sorted order and shaped
    // "<key>><graph>><identifier>", e.g. "K1>0>noise".
    std::vector<std::string> outputKeys(const std::string& key)
    {
        std::vector<std::string> result;
        for (const auto& stored : registry->getOutputsFromParvex(key))
            result.push_back(stored.first);
        return result;
    }
};

TEST_F(RegistryOutputsTest, ActivationStoresTheCurrentGraphsOutputOnce)
{
    EXPECT_EQ(registry->activateOutput("K1", "board"), -1) << "an output of another graph";
    EXPECT_EQ(registry->activateOutput("K1", "nothing"), -1);
    EXPECT_TRUE(outputKeys("K1").empty());

    EXPECT_EQ(registry->activateOutput("K1", "noise"), 0);
    // A second activation of the same output still returns 0 and stores nothing new.
    EXPECT_EQ(registry->activateOutput("K1", "noise"), 0);
    EXPECT_EQ(outputKeys("K1"), std::vector<std::string>{"K1>0>noise"});
    Parvora::OutputInstance* noise = registry->getOutputFromName("K1", 0, "noise");
    ASSERT_NE(noise, nullptr);
    EXPECT_EQ(noise, registry->getParvexFromName("K1")->getOutputs()[0].get());
    EXPECT_EQ(data("K1", 0, "noise")->mGraphIndex, 0);
    EXPECT_TRUE(data("K1", 0, "noise")->mRegistryUpdate);
    EXPECT_TRUE(noise->mEnabled) << "activation leaves the enabled flag alone";

    // After switching to graph 1, graph 0's outputs can no longer be activated, but the one
    // already stored stays stored.
    registry->setGraphIndexFromName("K1", 1);
    EXPECT_EQ(registry->activateOutput("K1", "board"), 0);
    EXPECT_EQ(registry->activateOutput("K1", "noise"), -1);
    EXPECT_EQ(outputKeys("K1"), (std::vector<std::string>{"K1>0>noise", "K1>1>board"}));
    EXPECT_EQ(data("K1", 1, "board")->mGraphIndex, 1);
}

TEST_F(RegistryOutputsTest, TheSameIdentifierInAnotherGraphIsAnotherOutput)
{
    // Both packed graphs have an output "color"; the graph index in the stored key keeps them
    // apart.
    ASSERT_EQ(load("M", manyGraphs(2)), 0);
    ASSERT_EQ(registry->activateOutput("M", "color"), 0);
    registry->setGraphIndexFromName("M", 1);
    ASSERT_EQ(registry->activateOutput("M", "color"), 0);
    EXPECT_EQ(outputKeys("M"), (std::vector<std::string>{"M>0>color", "M>1>color"}));
    const ParvexGraphInstances& graphs = registry->getAllInstancesFromName("M");
    EXPECT_EQ(registry->getOutputFromName("M", 0, "color"), graphs[0]->getOutputs()[0].get());
    EXPECT_EQ(registry->getOutputFromName("M", 1, "color"), graphs[1]->getOutputs()[0].get());
    EXPECT_EQ(data("M", 1, "color")->mGraphIndex, 1);
}

TEST_F(RegistryOutputsTest, TogglesApplyUnlessOneIsSkipped)
{
    ASSERT_EQ(registry->activateOutput("K1", "mask"), 0);
    Parvora::OutputInstance* mask = registry->getOutputFromName("K1", 0, "mask");
    const struct {
        bool skip; // turnOffRegistryUpdate first
        int state;
        bool enabled;
    } steps[] = {
        {false, 0, false}, {false, 1, true}, {false, 2, false}, {false, 1, true},
        {true, 0, true}, // skipped once
        {false, 0, false},
    };
    // Only state 1 enables the output, while 0 and 2 disable it; after turnOffRegistryUpdate the
    // next toggle leaves mEnabled as it was, and the flag is back on afterwards.
    for (const auto& s : steps) {
        if (s.skip) {
            registry->turnOffRegistryUpdate("K1", "K1>0>mask");
            EXPECT_FALSE(data("K1", 0, "mask")->mRegistryUpdate);
        }
        registry->setOutputToggleState("K1", 0, "mask", s.state);
        EXPECT_EQ(mask->mEnabled, s.enabled) << s.state << (s.skip ? " skipped" : "");
        EXPECT_TRUE(data("K1", 0, "mask")->mRegistryUpdate);
    }
    // For an output that was never activated, a toggle, turnOffRegistryUpdate and SetMapName all
    // leave it as it was.
    registry->setOutputToggleState("K1", 0, "noise", 0);
    EXPECT_TRUE(registry->getParvexFromName("K1")->getOutputs()[0]->mEnabled) << "never activated: untouched";
    registry->turnOffRegistryUpdate("K1", "K1>0>noise");
    registry->SetMapName("K1", "K1>0>noise", "map");
    EXPECT_EQ(ParvexOutputUserData::get(registry->getParvexFromName("K1")->getOutputs()[0].get())->mMapName, "");
}

TEST_F(RegistryOutputsTest, MapNamesLocateAndForgetOutputs)
{
    ASSERT_EQ(load("K0", sample("showcase")), 0);
    ASSERT_EQ(registry->activateOutput("K1", "noise"), 0);
    ASSERT_EQ(registry->activateOutput("K1", "mask"), 0);
    ASSERT_EQ(registry->activateOutput("K0", "stencil"), 0);
    registry->SetMapName("K1", "K1>0>noise", "imageMap007");
    registry->SetMapName("K1", "K1>0>mask", "imageMap003");
    registry->SetMapName("K0", "K0>0>stencil", "imageMap003");
    // "K1>0>stencil" is not a stored output key, so this map name goes nowhere.
    registry->SetMapName("K1", "K1>0>stencil", "imageMap009"); // not stored: nothing
    EXPECT_EQ(registry->GetMapName("K1", "K1>0>noise"), "imageMap007");

    // An unknown map name gives "", and passing true removes the output that was found, as the
    // counts below show.
    EXPECT_EQ(registry->locateOutput("imageMap999", true), "");
    EXPECT_EQ(registry->locateOutput("", true), "") << "outputs without a map are not found by an empty name";
    EXPECT_EQ(outputKeys("K1").size(), 2u);

    // Two outputs carry one name: the entry with the smaller key wins.
    EXPECT_EQ(registry->locateOutput("imageMap003", false), "stencil");
    // With false the found output stays stored.
    EXPECT_EQ(outputKeys("K0").size(), 1u);
    EXPECT_EQ(registry->locateOutput("imageMap003", true), "stencil");
    EXPECT_TRUE(outputKeys("K0").empty());
    // Once K0's stencil is removed, the same name now finds K1's mask, which is then removed too.
    EXPECT_EQ(registry->locateOutput("imageMap003", true), "mask");
    EXPECT_EQ(outputKeys("K1"), std::vector<std::string>{"K1>0>noise"});
}

TEST_F(RegistryOutputsTest, CopiesGiveTheDuplicateItsOwnOutputsWithTheirState)
{
    // The duplicate has its own entry, K2, with its own graph instances.
    CZtUser_Item duplicate = make("Parvex");
    ASSERT_EQ(load(duplicate, "K2", sample("showcase")), 0);
    registry->setGraphIndexFromName("K1", 1);
    ASSERT_EQ(registry->activateOutput("K1", "board"), 0);
    ASSERT_EQ(registry->activateOutput("K1", "ramp"), 0);
    registry->setOutputToggleState("K1", 1, "ramp", 0);
    registry->turnOffRegistryUpdate("K1", "K1>1>ramp");

    registry->copyChannels("K1", "unknown");
    // The copy stores K1's outputs under K2's key with the same graph index, enabled flag and
    // registry-update flag, but points them at K2's own graph and entry.
    registry->copyChannels("K1", "K2");
    EXPECT_EQ(outputKeys("K2"), (std::vector<std::string>{"K2>1>board", "K2>1>ramp"}));
    EXPECT_EQ(outputKeys("K1").size(), 2u) << "the old entry keeps its outputs";
    // The graph index is copied as well: K2 is now on graph 1 like K1.
    EXPECT_EQ(registry->getGraphIndexFromName("K2"), 1u);

    Parvora::OutputInstance* ramp = registry->getOutputFromName("K2", 1, "ramp");
    ASSERT_NE(ramp, nullptr);
    EXPECT_NE(ramp, registry->getOutputFromName("K1", 1, "ramp")) << "an output of K2's own graph";
    EXPECT_EQ(&ramp->mParentGraph, registry->getParvexFromName("K2"));
    EXPECT_FALSE(ramp->mEnabled);
    EXPECT_EQ(data("K2", 1, "ramp")->mGraphIndex, 1);
    EXPECT_FALSE(data("K2", 1, "ramp")->mRegistryUpdate);
    EXPECT_EQ(data("K2", 1, "ramp")->mEntry, registry->findEntry("K2"));
    EXPECT_TRUE(registry->getOutputFromName("K2", 1, "board")->mEnabled);

    // Removing the old entry leaves the copy working.
    registry->removeParvex("K1");
    // K2's output still renders after K1's entry is gone, so the copy does not depend on K1.
    CZtUser_Image board = grab("K2", "board");
    ASSERT_TRUE(board.test());
    EXPECT_EQ(board.Width(), 64u) << "Signals renders at 2^6";
}

TEST_F(RegistryOutputsTest, ImageRequestsActivateAndDeliverTheNewestResult)
{
    EXPECT_TRUE(outputKeys("K1").empty());
    // Requesting an image activates an output that was not stored yet.
    CZtUser_Image noise = grab("K1", "noise");
    EXPECT_EQ(outputKeys("K1"), std::vector<std::string>{"K1>0>noise"});
    ASSERT_TRUE(noise.test());
    EXPECT_EQ(noise.Width(), 128u);
    EXPECT_EQ(noise.Format(), 4) << "16-bit RGBA reduced to 8 bits";

    // An unknown identifier gives an image that fails test() and stores nothing.
    CZtUser_Image none = grab("K1", "nothing");
    EXPECT_FALSE(none.test());
    // getOutputsFromParvex hands back the map by value, so clearing it leaves the registry's
    // stored outputs in place.
    std::map<std::string, Parvora::OutputInstance*> copy = registry->getOutputsFromParvex("K1");
    copy.clear();
    EXPECT_EQ(outputKeys("K1").size(), 1u) << "callers change only their copy";
}

} // namespace
