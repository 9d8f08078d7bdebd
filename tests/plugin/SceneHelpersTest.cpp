// The shader-tree helpers of material items: positions among a parent's children, the
// engine shader beside an item, the plain material a new item replaces, the material
// item of an image-map layer, and the shading mode taken over from an engine shader.

#include <cstdlib>
#include <sstream>

#include "HostFixture.h"
#include "zolt/ZoltSceneHelpers.h"

namespace {

// The fixture's helpers build shader groups and read back the host's command history. Each child
// made by group is also kept in children, in the order made.
class SceneHelpersTest : public HostFixture {
protected:
    // A "mask" whose children have the types given, at positions 0, 1, ...
    CZtUser_Item group(const std::vector<std::string>& childTypes)
    {
        // Each child is appended at position -1, so its index in the type list equals its position
        // under the mask. A failed parent call is reported with the type, but the child is still
        // recorded.
        CZtUser_Item mask = make("mask");
        for (const std::string& type : childTypes) {
            CZtUser_Item child = make(type);
            EXPECT_TRUE(SetParentAtPosition(child, mask, -1)) << type;
            children.push_back(child);
        }
        return mask;
    }

    // Keeps the history's order. Callers clear the history first, so only the commands of the call
    // under test are compared.
    std::vector<std::string> commandsRun()
    {
        std::vector<std::string> out;
        for (const zolt::CommandRecord& record : host->commandService().history())
            out.push_back(record.text);
        return out;
    }

    // Grows with every call to group and is never cleared within a test, so after several groups
    // its indices count across all of them.
    std::vector<CZtUser_Item> children;
};

// rc holds the return of FindShadersPosition; the other three are the positions it writes out.
struct Positions {
    int rc, defaultShader, material, engineShader;
    bool operator==(const Positions& o) const
    {
        return rc == o.rc && defaultShader == o.defaultShader && material == o.material
            && engineShader == o.engineShader;
    }
};

std::ostream& operator<<(std::ostream& os, const Positions& p)
{
    return os << p.rc << " D" << p.defaultShader << " M" << p.material << " E" << p.engineShader;
}

Positions positions(CZtUser_Item& parent)
{
    // The outputs start at 7, above any position in these groups, so an output left unwritten
    // cannot pass for an expected -1.
    Positions p{0, 7, 7, 7};
    p.rc = FindShadersPosition(parent, &p.defaultShader, &p.material, &p.engineShader);
    return p;
}

} // namespace

TEST_F(SceneHelpersTest, ShaderPositionsAreTheLowestOfEachKind)
{
    struct Case {
        std::vector<std::string> children;
        Positions expected;
    };
    // First case: Parvex items sit at 1 and 4, default at 2, engine at 3, giving {0, 2, 1, 3}; the
    // plain advancedMaterial at 0 is not taken as the material. Third: defaults at 0 and 2 and
    // engine shaders at 1 and 3 give {0, 0, -1, 1}. An empty group still returns 0.
    const Case cases[] = {
        {{"advancedMaterial", "Parvex", "defaultShader", "unityShader", "Parvex"}, {0, 2, 1, 3}},
        {{}, {0, -1, -1, -1}},
        {{"defaultShader", "unrealShader", "defaultShader", "unityShader"}, {0, 0, -1, 1}},
    };
    for (const Case& c : cases) {
        CZtUser_Item mask = group(c.children);
        EXPECT_EQ(positions(mask), c.expected);
    }
    // A default-constructed item stands for no parent: rc is -1 as well as every position.
    CZtUser_Item none;
    EXPECT_EQ(positions(none), (Positions{-1, -1, -1, -1}));
}

TEST_F(SceneHelpersTest, BaseShaderPositionIsTheHighestDefaultShader)
{
    // Default shaders sit at 0 and 3, and the higher, 3, is reported. Without one the call returns
    // false and leaves position at -1.
    CZtUser_Item two = group({"defaultShader", "Parvex", "advancedMaterial", "defaultShader"});
    int position = -1;
    EXPECT_TRUE(FindBaseShaderPosition(two, &position));
    EXPECT_EQ(position, 3);

    CZtUser_Item without = group({"Parvex", "unrealShader"});
    position = -1;
    EXPECT_FALSE(FindBaseShaderPosition(without, &position));
    EXPECT_EQ(position, -1);
}

TEST_F(SceneHelpersTest, OnlyTheHighestPlainMaterialIsDeleted)
{
    // Plain materials sit at 1 and 5, and only the one at 5 goes. The second group has no plain
    // material, so both children stay.
    CZtUser_Item mask = group(
        {"defaultShader", "advancedMaterial", "unrealShader", "unityShader", "polyRender", "advancedMaterial", "Parvex"});
    DeleteBaseMaterial(mask);
    EXPECT_EQ(childTypes(mask), (std::vector<std::string>{"defaultShader", "advancedMaterial", "unrealShader",
                                    "unityShader", "polyRender", "Parvex"}));
    CZtUser_Item onlyMaterials = group({"Parvex", "defaultShader"});
    DeleteBaseMaterial(onlyMaterials);
    EXPECT_EQ(childTypes(onlyMaterials).size(), 2u);
}

TEST_F(SceneHelpersTest, SiblingOfATypeIsNeverAMaterialItem)
{
    CZtUser_SceneService types;
    CZtUser_Item mask = group({"unrealShader", "Parvex", "unrealShader", "defaultShader"});
    CZtUser_Item found;
    // unrealShader sits at 0 and 2, and the one at 2 is returned.
    EXPECT_TRUE(FindSibling(mask, types.ItemType("unrealShader"), found));
    EXPECT_EQ(found, children[2]); // the highest-placed one
    // "Parvex" is an "advancedMaterial", but a material item never counts.
    CZtUser_Item plain;
    EXPECT_FALSE(FindSibling(mask, types.ItemType("advancedMaterial"), plain));
    EXPECT_FALSE(plain.test());
    // A type of -1 finds nothing.
    EXPECT_FALSE(FindSibling(mask, -1, plain));
}

TEST_F(SceneHelpersTest, MaterialItemOfAnImageMapIsTheHighestMatching)
{
    // Each of the three items gets an outmap_basecolor channel. Only children 0 and 1 are then set
    // to imageMap001; child 2 stays empty.
    CZtUser_Item mask = group({"Parvex", "Parvex", "Parvex"});
    for (CZtUser_Item& child : children)
        ASSERT_EQ(run("channel.create outmap_basecolor string item:" + child.GetIdentity()), ZT_OK);
    CZtUser_ChannelWrite write;
    ASSERT_TRUE(write.from(children[0]));
    write.Set(children[0], "outmap_basecolor", "imageMap001");
    write.Set(children[1], "outmap_basecolor", "imageMap001");

    CZtUser_Item found;
    // Two items match, and the higher, children[1], is returned with 0.
    EXPECT_EQ(GetParvexItem(mask, "basecolor", "imageMap001", found), 0);
    EXPECT_EQ(found, children[1]);

    // Empty texts match nothing, even a material item whose channel is empty too.
    CZtUser_Item none;
    EXPECT_EQ(GetParvexItem(mask, "basecolor", "", none), -1);
    EXPECT_EQ(GetParvexItem(mask, "", "imageMap001", none), -1);
    // No item has an outmap_normal channel, so this finds nothing.
    EXPECT_EQ(GetParvexItem(mask, "normal", "imageMap001", none), -1);
    EXPECT_FALSE(none.test());
}

TEST_F(SceneHelpersTest, ShadingModeIsTakenOverFromTheHighestEngineShader)
{
    CZtUser_Item material = make("Parvex");
    const std::string id = material.GetIdentity();
    // Without the channel the mode cannot be read.
    EXPECT_EQ(GetShadingMode(material), -1);
    ASSERT_EQ(run("channel.create pvxShadingMode integer item:" + id), ZT_OK);
    CZtUser_ChannelWrite write;
    ASSERT_TRUE(write.from(material));

    // A mode already chosen stays and nothing runs.
    ASSERT_TRUE(write.Set(material, "pvxShadingMode", 2));
    // Engine shaders sit at 1 (Unity) and 4 (Unreal).
    CZtUser_Item mask = group({"defaultShader", "unityShader", "Parvex", "advancedMaterial", "unrealShader"});
    host->commandService().clearHistory();
    EXPECT_EQ(SetShadingModeWidget(material, mask, id), 2);
    EXPECT_TRUE(commandsRun().empty());

    ASSERT_TRUE(write.Set(material, "pvxShadingMode", 0));
    // With the mode at 0, the highest engine shader, the Unreal one at 4, gives mode 1. It is
    // applied through exactly one parvex.shadingmode command.
    EXPECT_EQ(SetShadingModeWidget(material, mask, id), 1);
    EXPECT_EQ(commandsRun(), std::vector<std::string>{"parvex.shadingmode " + id + " 1"});

    host->commandService().clearHistory();
    // No engine shader in this group, so the mode stays 0.
    CZtUser_Item plain = group({"defaultShader", "Parvex"});
    EXPECT_EQ(SetShadingModeWidget(material, plain, id), 0);
    EXPECT_TRUE(commandsRun().empty());

    // An item with an archive keeps its mode beside an engine shader: nothing runs.
    ASSERT_EQ(run("channel.create pvxName string item:" + id), ZT_OK);
    ASSERT_TRUE(write.Set(material, "pvxName", std::string("key")));
    host->commandService().clearHistory();
    EXPECT_EQ(SetShadingModeWidget(material, mask, id), 0);
    EXPECT_TRUE(commandsRun().empty());
}

TEST_F(SceneHelpersTest, KeyIsTheIdentityAndTheInterfaceAddress)
{
    CZtUser_Item material = make("Parvex");
    std::ostringstream address;
    address << static_cast<const void*>(material.raw());
    // The key is the identity followed directly by the interface pointer as an ostream prints it.
    // The next check expects that text to begin with "0x".
    EXPECT_EQ(nameParvex(material), material.GetIdentity() + address.str());
    EXPECT_EQ(nameParvex(material).find(material.GetIdentity() + "0x"), 0u);
}

TEST_F(SceneHelpersTest, SelectGraphCommandCarriesTheBareIdentity)
{
    // Identity and graph index go into the command unquoted.
    setGraph("Parvex001", 2);
    EXPECT_EQ(commandsRun(), std::vector<std::string>{"parvex.selectgraph Parvex001 2"});
}

TEST_F(SceneHelpersTest, RefreshWritesANewValueAndReselectKeepsTheRecentItem)
{
    CZtUser_Item material = make("Parvex");
    ASSERT_EQ(run("channel.create Vdl.Refresh integer item:" + material.GetIdentity()), ZT_OK);
    // Reseeding with 1 before and after makes std::rand() repeat the first number drawn after the
    // first seeding. The test expects that number in Vdl.Refresh.
    std::srand(1);
    refreshParvexItem(material);
    std::srand(1);
    int refresh = -1;
    ASSERT_TRUE(value(material, "Vdl.Refresh").toInteger(refresh));
    EXPECT_EQ(refresh, std::rand());

    CZtUser_Item other = make("Parvex");
    CZtUser_SelectionService selection;
    unsigned type = selection.LookupType("item");
    CZtUser_ItemPacketTranslation packets;
    ASSERT_TRUE(packets.autoInit());
    // material is selected last, so it is the most recent item. After the reselect only it
    // remains.
    selection.Select(type, packets.Packet(other));
    selection.Select(type, packets.Packet(material));
    reselectCurrentItem();
    ASSERT_EQ(selection.Count(type), 1);
    CZtUser_Item recent;
    ASSERT_TRUE(packets.GetItem(selection.Recent(type), recent));
    EXPECT_EQ(recent, material);
    selection.Clear(type);
    // On an empty selection the reselect selects nothing.
    reselectCurrentItem();
    EXPECT_EQ(selection.Count(type), 0);
}
