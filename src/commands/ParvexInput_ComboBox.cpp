#include "ParvexInput_ComboBox.h"

#include "CommandPattern.h"

ParvexInput_ComboBox::ParvexInput_ComboBox()
{
    dyna_Add("Parvex", "&item");
    dyna_Add("TweakName", "string");
    dyna_Add("TweakLabel", "string");
    dyna_Add("comboBoxIndex", "integer");
    basic_SetFlags(3, ParvexArgFlagsQuery);
}

void ParvexInput_ComboBox::init_Type()
{
    registerParvexCommand<ParvexInput_ComboBox>("parvex.combobox");
}

bool ParvexInput_ComboBox::parse()
{
    if (!parseMaterialItem(*this, mItem))
        return false;
    mParvexName = mItem.GetIdentity();
    if (mParvexName.empty())
        return false;
    mParvexName = readParvexName(mItem);
    return true;
}

void ParvexInput_ComboBox::cmd_Execute(unsigned flags)
{
    (void)flags;
    if (!parse())
        return;
    reportNotBuilt(basic_Message());
}

ZtResult ParvexInput_ComboBox::cmd_Query(unsigned index, zolt::ValueArray* vaQuery)
{
    (void)index;
    (void)vaQuery;
    if (!parse())
        return ZTRC_FAILED;
    return ZTRC_NOTIMPL;
}

unsigned ParvexInput_ComboBox::basic_CmdFlags()
{
    return ParvexCmdFlagsModel;
}

bool ParvexInput_ComboBox::basic_ButtonName(std::string& name)
{
    return dyna_String(2, name, "");
}
