// Commands given an item that is no material item, a name that matches no item, or a
// value outside what they offer: each fails with its code and leaves the scene as it was
// (a scene file saved before and after is the same), and the material keeps its
// registry entry.

#include <filesystem>
#include <fstream>
#include <sstream>

#include "MaterialCommandFixture.h"
#include "zolt/core/SceneFile.h"

namespace {

class CommandArgumentsTest : public MaterialCommandFixture {
protected:
    void SetUp() override
    {
        MaterialCommandFixture::SetUp();
        material = loaded("showcase.pvxar");
        id = material.GetIdentity();
        ASSERT_EQ(run("parvex.activate " + id + " noise"), ZT_OK);
        CZtUser_ItemGraph source;
        ASSERT_TRUE(source.from(material, "source"));
        ASSERT_EQ(source.Reverse(material), 1u);
        ASSERT_TRUE(source.Reverse(material, 0, clip));
        still = make("videoStill");
    }

    // The current scene as its scene file holds it.
    std::string sceneText()
    {
        const std::string path = folder + "/scene.zsc";
        std::string reason;
        EXPECT_TRUE(zolt::SceneFile::save(*host->currentScene(), path, reason)) << reason;
        std::stringstream text;
        text << std::ifstream(path).rdbuf();
        std::filesystem::remove(path);
        return text.str();
    }

    CZtUser_Item firstOfType(const char* typeName)
    {
        CZtUser_Item item;
        EXPECT_TRUE(CZtUser_Scene(scene.get()).GetItem(CZtUser_SceneService().ItemType(typeName), 0, item))
            << typeName;
        return item;
    }

    CZtUser_Item material, clip, still;
    std::string id;
};

} // namespace

TEST_F(CommandArgumentsTest, CommandsOfTheMaterialItemRefuseOtherItemsAndUnknownNames)
{
    CZtUser_Item group = make("mask");
    // Each command with "%s" where argument 0 goes.
    const std::string commands[] = {
        "parvex.load %s " + zt::Quote(sample("showcase.pvxar")),
        "parvex.reset %s",
        "parvex.loadpreset %s 2",
        "parvex.selectgraph %s 0",
        "parvex.activate %s mask",
        "parvex.activate %s noise",
        "parvex.texturesize %s 3",
        "parvex.clipselect %s stencil " + still.GetIdentity(),
        "parvex.upgrade %s " + group.GetIdentity(),
        "parvex.shadingmode %s 1",
        "parvex.combobox %s octave_mode Octaves 0",
        // Every query form: refused with the same code, and no value answered.
        "parvex.loadpreset %s ?",
        "parvex.selectgraph %s ?",
        "parvex.activate %s noise ?",
        "parvex.texturesize %s ?",
        "parvex.clipselect %s stencil ?",
        "parvex.shadingmode %s ?",
        "parvex.combobox %s octave_mode Octaves ?",
    };
    const std::string targets[] = {
        clip.GetIdentity(),
        firstOfType("defaultShader").GetIdentity(),
        firstOfType("polyRender").GetIdentity(),
        "NoSuchItem042",
    };
    // An edited input: the reset at the end shows that the material's tweaks still write
    // into the material's own channels.
    ASSERT_EQ(run("item.channel octave_mode 6 item:" + id), ZT_OK);
    const std::string before = sceneText();
    for (const std::string& command : commands) {
        for (const std::string& target : targets) {
            std::string text = command;
            text.replace(text.find("%s"), 2, target);
            SCOPED_TRACE(text);
            EXPECT_EQ(run(text), ZTRC_INVALIDARG);
            EXPECT_TRUE(host->commandService().history().back().values.empty());
            EXPECT_EQ(sceneText(), before);
        }
    }
    EXPECT_EQ(queryInt("parvex.activate " + id + " noise Activated:?"), 1);
    EXPECT_EQ(run("parvex.reset " + id), ZT_OK);
    EXPECT_EQ(intChannel(material, "octave_mode"), 3);
}

TEST_F(CommandArgumentsTest, CommandsRefuseWorkTheyCannotDo)
{
    // A material item that holds no archive yet (its "pvxName" is empty), and one whose
    // key has no archive registered under it.
    CZtUser_Item empty = make("Parvex");
    const std::string emptyId = empty.GetIdentity();
    CZtUser_Item ghost = make("Parvex");
    const std::string ghostId = ghost.GetIdentity();
    ASSERT_EQ(run("item.channel pvxName ghost-key item:" + ghostId), ZT_OK);
    struct Row {
        std::string text;
        ZtResult result;
    };
    const Row rows[] = {
        {"parvex.switch 2", ZTRC_INVALIDARG},
        {"parvex.switch -1", ZTRC_INVALIDARG},
        {"parvex.shadingmode " + emptyId + " 3", ZTRC_INVALIDARG},
        {"parvex.shadingmode " + emptyId + " -1", ZTRC_INVALIDARG},
        {"parvex.selectgraph " + emptyId + " 0", ZTRC_FAILED},
        {"parvex.texturesize " + emptyId + " 3", ZTRC_INVALIDARG},
        {"parvex.activate " + emptyId + " noise", ZTRC_INVALIDARG},
        {"parvex.selectgraph " + ghostId + " 0", ZTRC_FAILED},
        {"parvex.texturesize " + ghostId + " 3", ZTRC_FAILED},
        {"parvex.activate " + ghostId + " noise", ZTRC_FAILED},
        {"parvex.activate " + id, ZTRC_INVALIDARG},
        {"parvex.clipselect " + id + " stencil " + id, ZTRC_INVALIDARG},
        {"parvex.clipselect " + id + " stencil " + clip.GetIdentity(), ZTRC_INVALIDARG},
        {"parvex.clipselect " + id + " stencil NoSuchClip", ZTRC_INVALIDARG},
        {"parvex.reset", ZTRC_INVALIDARG},
        {"parvex.bake", ZTRC_INVALIDARG},
        {"parvex.loadpreset " + emptyId + " 1", ZTRC_FAILED},
    };
    const std::string before = sceneText();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(run(row.text), row.result);
        EXPECT_EQ(sceneText(), before);
    }
    EXPECT_EQ(queryInt("parvex.switch engineType:?"), 0);
    // The image input still names no clip, and nothing links to the material in
    // "reference".
    CZtUser_ItemGraph references;
    ASSERT_TRUE(references.from(material, "reference"));
    EXPECT_EQ(references.Reverse(material), 0u);
    // A still clip is taken.
    EXPECT_EQ(run("parvex.clipselect " + id + " stencil " + still.GetIdentity()), ZT_OK);
    EXPECT_EQ(textChannel(material, "stencil"), still.GetIdentity());
}

TEST_F(CommandArgumentsTest, ComboBoxButtonIsThereWithoutALabel)
{
    const struct {
        std::string text;
        std::string button;
    } cases[] = {
        {"parvex.combobox " + id + " octave_mode Octaves comboBoxIndex:?", "Octaves"},
        {"parvex.combobox " + id + " octave_mode", ""},
        {"parvex.combobox " + id + " octave_mode {}", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        zolt::Ref<zt::ServerCommand> cmd = command(c.text);
        ASSERT_TRUE(cmd);
        std::string button = "unset";
        EXPECT_TRUE(cmd->buttonName(button));
        EXPECT_EQ(button, c.button);
    }
}

// Without a current scene "parvex.create" answers what the other commands answer then.
TEST_F(CommandArgumentsTest, CreateWithoutSceneFails)
{
    ASSERT_EQ(host->closeScene(*scene), ZT_OK);
    ASSERT_EQ(host->currentScene(), nullptr);
    EXPECT_EQ(run("parvex.create"), ZTRC_NOSCENE);
}
