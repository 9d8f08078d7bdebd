#include "ParvexCmdLoadPreset.h"

#include "CommandPattern.h"

ParvexCmdLoadPreset::ParvexCmdLoadPreset()
{
    dyna_Add("Parvex", "&item");
    dyna_Add("preset", "integer");
    basic_SetFlags(1, ParvexArgFlagsQuery);
}

void ParvexCmdLoadPreset::init_Type()
{
    registerParvexCommand<ParvexCmdLoadPreset>("parvex.loadpreset");
}

bool ParvexCmdLoadPreset::parse()
{
    if (!parseMaterialItem(*this, mItem))
        return false;
    mParvexName = mItem.GetIdentity();
    if (mParvexName.empty())
        return false;
    mParvexName = readParvexName(mItem);
    return true;
}

void ParvexCmdLoadPreset::cmd_Execute(unsigned flags)
{
    (void)flags;
    if (!parse())
        return;
    reportNotBuilt(basic_Message());
}

ZtResult ParvexCmdLoadPreset::cmd_Query(unsigned index, zolt::ValueArray* vaQuery)
{
    (void)index;
    (void)vaQuery;
    if (!parse())
        return ZTRC_FAILED;
    return ZTRC_NOTIMPL;
}

unsigned ParvexCmdLoadPreset::basic_CmdFlags()
{
    return ParvexCmdFlagsModel;
}

bool ParvexCmdLoadPreset::basic_ButtonName(std::string& name)
{
    name = "Parvex Presets";
    return true;
}
