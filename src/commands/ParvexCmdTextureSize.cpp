#include "ParvexCmdTextureSize.h"

#include "CommandPattern.h"
#include "ItemChoiceMenus.h"

ParvexCmdTextureSize::ParvexCmdTextureSize()
{
    dyna_Add("Parvex", "&item");
    dyna_Add("Value", "integer");
    basic_SetFlags(1, ParvexArgFlagsQuery);
}

void ParvexCmdTextureSize::init_Type()
{
    registerParvexCommand<ParvexCmdTextureSize>("parvex.texturesize");
}

bool ParvexCmdTextureSize::parseArgs()
{
    if (!parseMaterialItem(*this, mItem))
        return false;
    mParvexName = readParvexName(mItem);
    return !mParvexName.empty();
}

void ParvexCmdTextureSize::cmd_Execute(unsigned flags)
{
    (void)flags;
    if (!parseArgs())
        return;
    reportNotBuilt(basic_Message());
}

ZtResult ParvexCmdTextureSize::cmd_Query(unsigned index, zolt::ValueArray* vaQuery)
{
    (void)index;
    (void)vaQuery;
    if (!parseArgs())
        return ZTRC_FAILED;
    return ZTRC_NOTIMPL;
}

unsigned ParvexCmdTextureSize::basic_CmdFlags()
{
    return ParvexCmdFlagsModelUI;
}

bool ParvexCmdTextureSize::basic_ButtonName(std::string& name)
{
    name = "Output Size";
    return true;
}

CZtImpl_UIValueHints* ParvexCmdTextureSize::atrui_UIValue(unsigned index)
{
    if (index == 0)
        return new ParvexItemChoiceMenu();
    return CZtBasicCommand::atrui_UIValue(index);
}
