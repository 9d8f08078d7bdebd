/*
 * Registers "test.create" with the Command interface alone, so the server has no arguments and no
 * popups. Executing it adds a "TestThing" item to the current scene; it throws result codes that
 * the host turns into the command's result.
 */
#include "CreateCommand.h"

namespace testmodule {

void CreateCommand::init_Type()
{
    auto* srv = new CZtPolymorph<CreateCommand>;
    srv->AddInterface(new CZtIfc_Command<CreateCommand>);
    zt::AddServer("test.create", srv);
}

void CreateCommand::cmd_Execute(unsigned flags)
{
    (void)flags;
    CZtUser_Scene scene;
    if (!CZtSceneSelection().Get(scene))
        throw ZTRC_NOSCENE;
    CZtUser_Item item;
    if (!scene.NewItem("TestThing", item))
        throw ZTRC_FAILED;
}

} // namespace testmodule
