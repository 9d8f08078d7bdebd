#include "ParvexCmdSwitchShadingMode.h"

#include "CommandPattern.h"

ParvexCmdSwitchShadingMode::ParvexCmdSwitchShadingMode()
{
    dyna_Add("Parvex", "&item");
    dyna_Add("shadingMode", "integer");
    basic_SetFlags(1, ParvexArgFlagsQuery);
}

void ParvexCmdSwitchShadingMode::init_Type()
{
    registerParvexCommand<ParvexCmdSwitchShadingMode>("parvex.shadingmode");
}

bool ParvexCmdSwitchShadingMode::parseArgs()
{
    return parseMaterialItem(*this, mItem);
}

void ParvexCmdSwitchShadingMode::cmd_Execute(unsigned flags)
{
    (void)flags;
    if (!parseArgs())
        return;
    reportNotBuilt(basic_Message());
}

ZtResult ParvexCmdSwitchShadingMode::cmd_Query(unsigned index, zolt::ValueArray* vaQuery)
{
    (void)index;
    (void)vaQuery;
    if (!parseArgs())
        return ZTRC_FAILED;
    return ZTRC_NOTIMPL;
}

unsigned ParvexCmdSwitchShadingMode::basic_CmdFlags()
{
    return ParvexCmdFlagsModelUI;
}

bool ParvexCmdSwitchShadingMode::basic_ButtonName(std::string& name)
{
    name = "Shading Mode";
    return true;
}
