#include "ParvexCmdReset.h"

#include "CommandPattern.h"
#include "ItemChoiceMenus.h"
#include "ParvexRegistry.h"
#include "zolt/ZoltSceneHelpers.h"

ParvexCmdReset::ParvexCmdReset()
{
    dyna_Add("Parvex", "&item");
}

void ParvexCmdReset::init_Type()
{
    registerParvexCommand<ParvexCmdReset>("parvex.reset");
}

bool ParvexCmdReset::parseArgs()
{
    if (!parseMaterialItem(*this, mItem))
        return false;
    mParvexName = mItem.GetIdentity();
    if (mParvexName.empty())
        return false;
    mParvexName = readParvexName(mItem);
    return true;
}

void ParvexCmdReset::cmd_Execute(unsigned flags)
{
    (void)flags;
    if (!parseArgs())
        return;
    ParvexRegistry::getInstance()->resetTweaks(mParvexName);
    refreshParvexItem(mItem);
    reselectCurrentItem();
}

unsigned ParvexCmdReset::basic_CmdFlags()
{
    return ParvexCmdFlagsModel;
}

bool ParvexCmdReset::basic_ButtonName(std::string& name)
{
    name = "Reset Parvex";
    return true;
}

CZtImpl_UIValueHints* ParvexCmdReset::atrui_UIValue(unsigned index)
{
    if (index == 0)
        return new ParvexItemChoiceMenu();
    return CZtBasicCommand::atrui_UIValue(index);
}
