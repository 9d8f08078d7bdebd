#include "ParvexCmdBakeToDisk.h"

#include "CommandPattern.h"
#include "zolt/ZoltBake.h"

ParvexCmdBakeToDisk::ParvexCmdBakeToDisk()
{
    dyna_Add("Parvex", "&item");
}

void ParvexCmdBakeToDisk::init_Type()
{
    registerParvexCommand<ParvexCmdBakeToDisk>("parvex.bake");
}

bool ParvexCmdBakeToDisk::parseArgs()
{
    return parseMaterialItem(*this, mItem);
}

void ParvexCmdBakeToDisk::cmd_Execute(unsigned flags)
{
    (void)flags;
    if (!parseArgs())
        return;
    CZtUser_Scene scene;
    if (!currentSceneOrFail(basic_Message(), scene))
        return;
    if (bakeToDisk(mItem, scene) != 0)
        setParvexMessage(basic_Message(), ZTRC_FAILED, ParvexMsgBakeFailed);
}

unsigned ParvexCmdBakeToDisk::basic_CmdFlags()
{
    return ParvexCmdFlagsModel;
}

bool ParvexCmdBakeToDisk::basic_ButtonName(std::string& name)
{
    name = "Bake To Disk";
    return true;
}
