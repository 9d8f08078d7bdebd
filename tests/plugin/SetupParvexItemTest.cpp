// The set-up of a material item after a load or a change of graph: nothing for a key
// without a material, the first load of each graph (engine values into the channels)
// against a later one (channel values into the engine), and the engine shader of the
// shading mode placed beside the item.

#include "RegistryFixture.h"
#include "zolt/ZoltSceneHelpers.h"

namespace {

class SetupParvexItemTest : public RegistryFixture {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        // The fixed channels the item package adds in the host.
        createChannels(material, {"pvxName string", "pvxPath string", "pvxShadingMode integer", "Vdl.Refresh integer"});
    }

    double number(const std::string& channel)
    {
        double v = -1.0;
        EXPECT_TRUE(value(material, channel).toFloat(v)) << channel;
        return v;
    }

    // A "mask" holding items of the types given, then the material item last.
    CZtUser_Item groupWithMaterial(const std::vector<std::string>& types)
    {
        CZtUser_Item mask = make("mask");
        for (const std::string& type : types) {
            CZtUser_Item child = make(type);
            EXPECT_TRUE(SetParentAtPosition(child, mask, -1));
        }
        EXPECT_TRUE(SetParentAtPosition(material, mask, -1));
        return mask;
    }
};

} // namespace

TEST_F(SetupParvexItemTest, KeyWithoutMaterialLeavesTheItemAsItWas)
{
    const std::string name = material.Name();
    unsigned channels = 0;
    ASSERT_EQ(material.ChannelCount(&channels), ZT_OK);
    host->commandService().clearHistory();
    EXPECT_EQ(setupParvexItem(material, "no-such-key", "/some/path.pvxar"), -1);
    EXPECT_EQ(material.Name(), name);
    unsigned after = 0;
    ASSERT_EQ(material.ChannelCount(&after), ZT_OK);
    EXPECT_EQ(after, channels);
    EXPECT_TRUE(host->commandService().history().empty());
    EXPECT_EQ(value(material, "pvxName").text(), "");
}

TEST_F(SetupParvexItemTest, EachGraphHasItsOwnFirstLoad)
{
    const std::string key = nameParvex(material);
    ASSERT_EQ(load(key, sample("showcase")), ParvexRegistry::LoadAdded);
    ASSERT_EQ(setupParvexItem(material, key, "showcase.pvxar"), 0);
    EXPECT_EQ(number("Graph.0.Loaded"), 1.0);
    EXPECT_LT(material.ChannelIndex("Graph.1.Loaded"), 0);
    EXPECT_LT(material.ChannelIndex("direction"), 0);

    // Graph 1 on an item that has the marker of graph 0 only: again a first load.
    registry->setGraphIndexFromName(key, 1);
    ASSERT_EQ(setupParvexItem(material, key, "showcase.pvxar"), 0);
    EXPECT_EQ(number("Graph.1.Loaded"), 1.0);
    EXPECT_EQ(number("end.G"), 1.0);
    EXPECT_EQ(material.Name(), "Signals" + material.GetIdentity().substr(material.GetIdentity().size() - 3));

    // A later set-up reads the channels into the engine and leaves them as they are.
    write(material, "end.G", zolt::Value::real(0.25));
    ASSERT_EQ(setupParvexItem(material, key, "showcase.pvxar"), 0);
    EXPECT_EQ(number("end.G"), 0.25);
    TweakBase* tweak = registry->getTweak(key, "end");
    ASSERT_NE(tweak, nullptr);
    auto* end = dynamic_cast<Parvora::InputInstanceNumericalBase*>(tweak->inputInst());
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(std::string(end->getValueAsString().c_str()), "1,0.25,1");

    // A marker set back to 0 by hand makes the next set-up a first load again.
    write(material, "Graph.1.Loaded", zolt::Value::integer(0));
    write(material, "end.G", zolt::Value::real(0.5));
    ASSERT_EQ(setupParvexItem(material, key, "showcase.pvxar"), 0);
    EXPECT_EQ(number("end.G"), 0.25);
}

TEST_F(SetupParvexItemTest, EngineShaderOfTheModeIsPlacedBesideTheItem)
{
    struct Case {
        int mode;
        std::vector<std::string> before; // the group's children, the material item last
        std::vector<std::string> after;
    };
    const Case cases[] = {
        // An Unreal shader already there: no second one.
        {1, {"unrealShader"}, {"unrealShader", "Parvex"}},
        // A Unity shader but no default shader: at the lowest material item's position.
        {1, {"advancedMaterial", "unityShader"}, {"advancedMaterial", "unityShader", "unrealShader", "Parvex"}},
        // Default shaders at 0 and 2: at the lowest one.
        {2, {"defaultShader", "advancedMaterial", "defaultShader"},
            {"unityShader", "defaultShader", "advancedMaterial", "defaultShader", "Parvex"}},
        // Neither: at the end.
        {2, {"advancedMaterial"}, {"advancedMaterial", "Parvex", "unityShader"}},
        {0, {"defaultShader"}, {"defaultShader", "Parvex"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CZtUser_Item mask = groupWithMaterial(c.before);
        write(material, "pvxShadingMode", zolt::Value::integer(c.mode));
        const std::string key = nameParvex(material);
        registry->removeParvex(key);
        ASSERT_EQ(load(key, sample("bricks")), ParvexRegistry::LoadAdded);
        ASSERT_EQ(setupParvexItem(material, key, "bricks.pvxar"), 0);
        EXPECT_EQ(childTypes(mask), c.after);
    }
}
