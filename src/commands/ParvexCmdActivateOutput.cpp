#include "ParvexCmdActivateOutput.h"

#include "CommandPattern.h"
#include "ItemChoiceMenus.h"

ParvexCmdActivateOutput::ParvexCmdActivateOutput()
{
    dyna_Add("Parvex", "&item");
    dyna_Add("OutputName", "string");
    dyna_Add("Activated", "boolean");
    basic_SetFlags(2, ParvexArgFlagsQuery);
}

void ParvexCmdActivateOutput::init_Type()
{
    registerParvexCommand<ParvexCmdActivateOutput>("parvex.activate");
}

bool ParvexCmdActivateOutput::parseArgs()
{
    if (!parseMaterialItem(*this, mItem))
        return false;
    mParvexName = readParvexName(mItem);
    if (mParvexName.empty())
        return false;
    dyna_String(1, mOutputName, "");
    return true;
}

void ParvexCmdActivateOutput::cmd_Execute(unsigned flags)
{
    (void)flags;
    if (!parseArgs())
        return;
    reportNotBuilt(basic_Message());
}

ZtResult ParvexCmdActivateOutput::cmd_Query(unsigned index, zolt::ValueArray* vaQuery)
{
    (void)index;
    (void)vaQuery;
    if (!parseArgs())
        return ZTRC_FAILED;
    return ZTRC_NOTIMPL;
}

unsigned ParvexCmdActivateOutput::basic_CmdFlags()
{
    return ParvexCmdFlagsModelUI;
}

bool ParvexCmdActivateOutput::basic_ButtonName(std::string& name)
{
    if (!parseArgs())
        return false;
    return dyna_String(1, name, "");
}

CZtImpl_UIValueHints* ParvexCmdActivateOutput::atrui_UIValue(unsigned index)
{
    if (index == 0)
        return new ParvexItemChoiceMenu();
    return CZtBasicCommand::atrui_UIValue(index);
}
