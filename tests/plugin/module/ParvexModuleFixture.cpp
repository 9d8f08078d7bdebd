/*
 * Gives each test a new host with the module installed and one new scene. The module itself is
 * loaded once per process and kept in a function-local static. The helpers run commands through
 * the host's command service, make, count and select items, and save and reload the scene.
 * created() depends on select and count: it selects the default shader, counts the "Parvex" items,
 * runs "parvex.create" and takes the item at the old count as the new one.
 */
#include "ParvexModuleFixture.h"

#include "zolt/CommandText.h"
#include "zolt/core/SceneFile.h"

zt::Module& ParvexModuleFixture::module()
{
    static zt::LoadedModule loaded;
    // A failed load leaves module null, so the next call tries again.
    if (!loaded.module) {
        std::string error;
        EXPECT_EQ(zt::LoadModule(PARVEX_MODULE_PATH, loaded, &error), ZT_OK) << error;
    }
    return *loaded.module;
}

void ParvexModuleFixture::SetUp()
{
    host = std::make_unique<zolt::Host>();
    host->makeCurrent();
    ASSERT_EQ(zt::InstallModule(*host, module()), ZT_OK);
    scene = host->newScene();
}

void ParvexModuleFixture::TearDown()
{
    // The scene comes from the host, so it is released before the host.
    scene.reset();
    host.reset();
}

zolt::Ref<zt::ServerCommand> ParvexModuleFixture::command(const std::string& text)
{
    zolt::Ref<zolt::Command> cmd;
    EXPECT_EQ(host->commandService().newCommand(text, cmd), ZT_OK) << text;
    return zolt::refCast<zt::ServerCommand>(cmd);
}

CZtUser_Item ParvexModuleFixture::make(const std::string& typeName)
{
    CZtUser_Item item;
    EXPECT_TRUE(CZtUser_Scene(scene.get()).NewItem(typeName, item)) << typeName;
    return item;
}

std::string ParvexModuleFixture::sample(const std::string& name)
{
    return std::string(PARVEX_SAMPLES_DIR) + "/" + name;
}

std::string ParvexModuleFixture::fixture(const std::string& name)
{
    return std::string(PARVEX_TEST_DATA_DIR) + "/" + name;
}

ZtResult ParvexModuleFixture::run(const std::string& text)
{
    return host->commandService().execute(text);
}

void ParvexModuleFixture::select(const std::vector<CZtUser_Item>& items)
{
    CZtUser_SelectionService selection;
    CZtUser_ItemPacketTranslation packets;
    ASSERT_TRUE(packets.autoInit());
    const unsigned type = selection.LookupType("item");
    // Clearing first means the selection holds only the given items; an empty vector just clears
    // it.
    selection.Clear(type);
    for (const CZtUser_Item& item : items)
        selection.Select(type, packets.Packet(item));
}

CZtUser_Item ParvexModuleFixture::created()
{
    CZtUser_Scene sc(scene.get());
    CZtUser_Item shader;
    EXPECT_TRUE(sc.GetItem(CZtUser_SceneService().ItemType("defaultShader"), 0, shader));
    select({shader});
    // With one "Parvex" item already present, before is 1, and the item at index 1 is taken as the
    // new one.
    const unsigned before = count("Parvex");
    EXPECT_EQ(run("parvex.create"), ZT_OK);
    CZtUser_Item item;
    EXPECT_TRUE(sc.GetItem(CZtUser_SceneService().ItemType("Parvex"), before, item));
    return item;
}

unsigned ParvexModuleFixture::count(const std::string& typeName)
{
    return CZtUser_Scene(scene.get()).ItemCount(CZtUser_SceneService().ItemType(typeName));
}

void ParvexModuleFixture::saveAndReload(const std::string& path)
{
    std::string reason;
    // The save takes the host's current scene, not the scene member.
    ASSERT_TRUE(zolt::SceneFile::save(*host->currentScene(), path, reason)) << reason;
    zolt::Ref<zolt::Scene> reopened = zolt::SceneFile::load(*host, path, reason);
    ASSERT_TRUE(reopened) << reason;
    // Later helpers read through scene, so it must point at the reopened scene.
    scene = reopened;
    host->evaluator().settle();
}
