/*
 * Bakes a material item's output clips through bakeToDisk and turns the result into the command's
 * message. A refused folder gives the refused-arguments code. Any other nonzero result gives
 * message 1009 with the collected failure text.
 */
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
    if (!parseArgs()) {
        refuseArguments(basic_Message());
        return;
    }
    CZtUser_Scene scene;
    if (!currentSceneOrFail(basic_Message(), scene))
        return;
    std::string failures;
    const int baked = bakeToDisk(mItem, scene, &failures);
    // BakeFolderRefused is tested before the general nonzero case, so a refused folder is reported
    // as bad arguments rather than as a failed bake.
    if (baked == BakeFolderRefused) {
        refuseArguments(basic_Message());
        return;
    }
    if (baked != 0) {
        // Argument 1 names each file that was not written and why.
        setParvexMessage(basic_Message(), ZTRC_FAILED, ParvexMsgBakeFailed);
        basic_Message().SetArg(1, failures);
    }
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
