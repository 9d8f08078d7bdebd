#include "ParvexCmdSwitchEngine.h"

#include "CommandPattern.h"

ParvexCmdSwitchEngine::ParvexCmdSwitchEngine()
{
    dyna_Add("engineType", "integer");
    basic_SetFlags(0, ParvexArgFlagsQuery);
}

void ParvexCmdSwitchEngine::init_Type()
{
    registerParvexCommand<ParvexCmdSwitchEngine>("parvex.switch");
}

bool ParvexCmdSwitchEngine::parseArgs()
{
    return true;
}

void ParvexCmdSwitchEngine::cmd_Execute(unsigned flags)
{
    (void)flags;
    if (!parseArgs())
        return;
    reportNotBuilt(basic_Message());
}

ZtResult ParvexCmdSwitchEngine::cmd_Query(unsigned index, zolt::ValueArray* vaQuery)
{
    (void)index;
    (void)vaQuery;
    if (!parseArgs())
        return ZTRC_FAILED;
    return ZTRC_NOTIMPL;
}

unsigned ParvexCmdSwitchEngine::basic_CmdFlags()
{
    return ParvexCmdFlagsModel;
}

bool ParvexCmdSwitchEngine::basic_ButtonName(std::string& name)
{
    name = "Switch Parvex Engine";
    return true;
}
