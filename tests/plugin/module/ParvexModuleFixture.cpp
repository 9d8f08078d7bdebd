#include "ParvexModuleFixture.h"

zt::Module& ParvexModuleFixture::module()
{
    static zt::LoadedModule loaded;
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
