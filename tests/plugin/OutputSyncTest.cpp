// Keeping output clips and state channels in step with the registry: each combination of
// state and clip, the clip found by its exact output name before the substring rule,
// removal of one or all clips, no current scene, and switching a graph's outputs on again
// through the activate command.

#include "RegistryFixture.h"
#include "zolt/ZoltOutputSync.h"

namespace {

class OutputSyncTest : public RegistryFixture {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        key = "Parvex0010xsync";
        ASSERT_EQ(load(key, sample("bricks")), ParvexRegistry::LoadAdded);
        runOk("channel.create pvxName string item:" + material.GetIdentity());
        write(material, "pvxName", zolt::Value::string(key));
        for (const char* output : {"basecolor", "height", "normal"})
            runOk(std::string("channel.create output_") + output + " integer item:" + material.GetIdentity());
    }

    // A clip linked to the material in "source", named and with its "outputName".
    CZtUser_Item clip(const std::string& name, const std::string& outputName)
    {
        CZtUser_Item item = make("videoStill");
        EXPECT_EQ(item.SetName(name.c_str()), ZT_OK);
        runOk("channel.create outputName string item:" + item.GetIdentity());
        write(item, "outputName", zolt::Value::string(outputName));
        CZtUser_ItemGraph source;
        EXPECT_TRUE(source.from(material, "source"));
        EXPECT_EQ(source.AddLink(item, material), ZT_OK);
        return item;
    }

    int state(const std::string& output)
    {
        CZtUser_ChannelRead read;
        EXPECT_TRUE(read.from(material));
        return read.IValue(material, "output_" + output);
    }

    void setState(const std::string& output, int v) { write(material, "output_" + output, zolt::Value::integer(v)); }

    bool inScene(const CZtUser_Item& item) { return item.raw()->scene() == scene.get(); }

    // The "parvex.activate" commands run since the history was cleared.
    std::vector<std::string> activations()
    {
        std::vector<std::string> out;
        for (const zolt::CommandRecord& record : host->commandService().history()) {
            zt::ParsedCommand parsed;
            if (zt::ParseCommand(record.text, parsed) && parsed.name == "parvex.activate") {
                std::string args;
                for (const zt::ParsedArgument& arg : parsed.args)
                    args += "[" + arg.value + "]";
                out.push_back(args);
            }
        }
        return out;
    }

    std::string key;
};

} // namespace

TEST_F(OutputSyncTest, EachStateAndClipEndsInLine)
{
    struct Case {
        int state;
        bool clip;
        int stateAfter;
        bool clipAfter;
    };
    const Case cases[] = {
        {1, true, 1, true},   // active with its clip
        {0, false, 0, false}, // never activated
        {1, false, 0, false}, // active, clip gone
        {-1, false, 0, false},
        {0, true, 0, false}, // a clip without a positive state goes
        {-1, true, 0, false},
        {2, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + (c.clip ? " with clip" : " without clip"));
        CZtUser_Item other = clip("Bricks_normal", "normal");
        CZtUser_Item mine;
        if (c.clip)
            mine = clip("Bricks_basecolor", "basecolor");
        setState("basecolor", c.state);
        setState("normal", 1);
        synchroniseOutput(material, "basecolor");
        EXPECT_EQ(state("basecolor"), c.stateAfter);
        if (c.clip) {
            EXPECT_EQ(inScene(mine), c.clipAfter);
            if (inScene(mine))
                mine.Delete();
        }
        // The other output's clip and state are not touched.
        EXPECT_TRUE(inScene(other));
        EXPECT_EQ(state("normal"), 1);
        other.Delete();
    }
}

TEST_F(OutputSyncTest, ClipsAreFoundByTheirExactOutputNameFirst)
{
    // Linked first, and its name contains "height" too.
    CZtUser_Item heightmap = clip("Bricks_heightmap", "heightmap");
    CZtUser_Item height = clip("Bricks_height", "height");
    setState("height", 1);
    removeSceneOutput(material, "height");
    EXPECT_TRUE(inScene(heightmap));
    EXPECT_FALSE(inScene(height));
    EXPECT_EQ(state("height"), 0);

    // Without an exact name, the first clip whose name contains the identifier.
    CZtUser_Item legacy = clip("Bricks_normal", "");
    setState("normal", 1);
    removeSceneOutput(material, "normal");
    EXPECT_FALSE(inScene(legacy));
    // An empty identifier names no clip.
    removeSceneOutput(material, "");
    EXPECT_TRUE(inScene(heightmap));
}

TEST_F(OutputSyncTest, RemovingAnOutputWithoutAClipKeepsItsState)
{
    setState("basecolor", 1);
    removeSceneOutput(material, "basecolor");
    EXPECT_EQ(state("basecolor"), 1);
}

TEST_F(OutputSyncTest, AllStoredOutputsAreRemovedAndStayStored)
{
    ASSERT_EQ(registry->activateOutput(key, "basecolor"), 0);
    ASSERT_EQ(registry->activateOutput(key, "normal"), 0);
    CZtUser_Item base = clip("Bricks_basecolor", "basecolor");
    CZtUser_Item normal = clip("Bricks_normal", "normal");
    CZtUser_Item unrelated = clip("Bricks_height", "height");
    setState("basecolor", 1);
    setState("normal", 1);
    setState("height", 1);
    removeAllSceneOutputs(material);
    EXPECT_FALSE(inScene(base));
    EXPECT_FALSE(inScene(normal));
    EXPECT_TRUE(inScene(unrelated));
    EXPECT_EQ(state("basecolor"), 0);
    EXPECT_EQ(state("height"), 1);
    EXPECT_EQ(registry->getOutputsFromParvex(key).size(), 2u);

    // The repair walks the same stored outputs.
    CZtUser_Item again = clip("Bricks_normal", "normal");
    synchroniseAllOutputs(material);
    EXPECT_FALSE(inScene(again));
}

TEST_F(OutputSyncTest, WithoutACurrentSceneTheSceneHelpersFail)
{
    ASSERT_EQ(registry->activateOutput(key, "basecolor"), 0);
    CZtUser_Item base = clip("Bricks_basecolor", "basecolor");
    ASSERT_EQ(host->closeScene(*scene), ZT_OK);
    ASSERT_EQ(host->currentScene(), nullptr);
    for (auto call : {+[](CZtUser_Item m) { synchroniseOutput(m, "basecolor"); },
             +[](CZtUser_Item m) { removeSceneOutput(m, "basecolor"); }}) {
        try {
            call(material);
            ADD_FAILURE() << "no failure without a current scene";
        } catch (unsigned code) {
            EXPECT_EQ(code, ZTRC_NOSCENE);
        }
    }
}

TEST_F(OutputSyncTest, OutputsEnabledOnTheGraphAreSwitchedOnAgainInKeyOrder)
{
    for (const char* output : {"normal", "basecolor", "height"})
        ASSERT_EQ(registry->activateOutput(key, output), 0);
    registry->setOutputToggleState(key, 0, "height", -1);
    host->commandService().clearHistory();
    setOutputs(material.GetIdentity(), key, 0, "true", true);
    const std::string id = "[" + material.GetIdentity() + "]";
    EXPECT_EQ(activations(), (std::vector<std::string>{id + "[basecolor][true]", id + "[normal][true]"}));
    EXPECT_TRUE(ParvexOutputUserData::get(registry->getOutputFromName(key, 0, "normal"))->mRegistryUpdate);

    // Outputs stored for another graph are not switched on.
    host->commandService().clearHistory();
    setOutputs(material.GetIdentity(), key, 1, "true", true);
    EXPECT_TRUE(activations().empty());

    // Without keep, each output's next toggle update is turned off first.
    host->commandService().clearHistory();
    setOutputs(material.GetIdentity(), key, 0, "state", false);
    EXPECT_EQ(activations().size(), 2u);
    EXPECT_FALSE(ParvexOutputUserData::get(registry->getOutputFromName(key, 0, "normal"))->mRegistryUpdate);
    EXPECT_TRUE(ParvexOutputUserData::get(registry->getOutputFromName(key, 0, "height"))->mRegistryUpdate);
}
