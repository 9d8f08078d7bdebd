#include "ParvexCmdUpgradePvx.h"

#include "CommandPattern.h"
#include "ItemChoiceMenus.h"

ParvexCmdUpgradePvx::ParvexCmdUpgradePvx()
{
    dyna_Add("Parvex", "&item");
    dyna_Add("Parent", "&item");
    basic_SetFlags(0, ParvexArgFlagsQuery);
}

void ParvexCmdUpgradePvx::init_Type()
{
    registerParvexCommand<ParvexCmdUpgradePvx>("parvex.upgrade");
}

bool ParvexCmdUpgradePvx::parseArgs()
{
    return parseMaterialItem(*this, mItem) && parseItemArgument(*this, 1, mParent);
}

void ParvexCmdUpgradePvx::cmd_Execute(unsigned flags)
{
    (void)flags;
    if (!parseArgs())
        return;
    reportNotBuilt(basic_Message());
}

ZtResult ParvexCmdUpgradePvx::cmd_Query(unsigned index, zolt::ValueArray* vaQuery)
{
    (void)index;
    (void)vaQuery;
    if (!parseArgs())
        return ZTRC_FAILED;
    return ZTRC_NOTIMPL;
}

unsigned ParvexCmdUpgradePvx::basic_CmdFlags()
{
    return ParvexCmdFlagsModel;
}

bool ParvexCmdUpgradePvx::basic_Notifier(int index, std::string& name, std::string& args)
{
    return CZtBasicCommand::basic_Notifier(index, name, args);
}

bool ParvexCmdUpgradePvx::basic_ButtonName(std::string& name)
{
    name = "Upgrade 701 Parvex";
    return true;
}

CZtImpl_UIValueHints* ParvexCmdUpgradePvx::atrui_UIValue(unsigned index)
{
    if (index == 0)
        return new ParvexItemChoiceMenu();
    if (index == 1)
        return new MatItemChoiceMenu();
    return CZtBasicCommand::atrui_UIValue(index);
}
