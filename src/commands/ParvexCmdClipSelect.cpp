#include "ParvexCmdClipSelect.h"

#include "CommandPattern.h"
#include "ItemChoiceMenus.h"

ParvexCmdClipSelect::ParvexCmdClipSelect()
{
    dyna_Add("Parvex", "&item");
    dyna_Add("Image Input Name", "string");
    dyna_Add("Clip", "&item");
    basic_SetFlags(2, ParvexArgFlagsQuery);
}

void ParvexCmdClipSelect::init_Type()
{
    registerParvexCommand<ParvexCmdClipSelect>("parvex.clipselect");
}

bool ParvexCmdClipSelect::parseArgs()
{
    if (!parseMaterialItem(*this, mItem))
        return false;
    mParvexName = readParvexName(mItem);
    dyna_String(1, mInputName, "");
    return !mInputName.empty();
}

void ParvexCmdClipSelect::cmd_Execute(unsigned flags)
{
    (void)flags;
    if (!parseArgs())
        return;
    reportNotBuilt(basic_Message());
}

ZtResult ParvexCmdClipSelect::cmd_Query(unsigned index, zolt::ValueArray* vaQuery)
{
    (void)index;
    (void)vaQuery;
    if (!parseArgs())
        return ZTRC_FAILED;
    return ZTRC_NOTIMPL;
}

unsigned ParvexCmdClipSelect::basic_CmdFlags()
{
    return ParvexCmdFlagsModelUI;
}

bool ParvexCmdClipSelect::basic_Notifier(int index, std::string& name, std::string& args)
{
    return CZtBasicCommand::basic_Notifier(index, name, args);
}

bool ParvexCmdClipSelect::basic_ButtonName(std::string& name)
{
    return dyna_String(1, name, "");
}

CZtImpl_UIValueHints* ParvexCmdClipSelect::atrui_UIValue(unsigned index)
{
    if (index == 0)
        return new ParvexItemChoiceMenu();
    if (index == 2)
        return new StillItemChoiceMenu();
    return CZtBasicCommand::atrui_UIValue(index);
}
