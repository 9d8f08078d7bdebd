#include "ParvexParamsAsFormControls.h"

#include "CommandPattern.h"

ParvexParamsAsFormControls::ParvexParamsAsFormControls()
{
    dyna_Add("tweaks", "string");
    basic_SetFlags(0, 6u);
}

void ParvexParamsAsFormControls::init_Type()
{
    registerParvexCommand<ParvexParamsAsFormControls>("parvex.paramsAsFormControls");
}

bool ParvexParamsAsFormControls::parseArgs()
{
    return true;
}

void ParvexParamsAsFormControls::cmd_Execute(unsigned flags)
{
    (void)flags;
    if (!parseArgs())
        return;
    reportNotBuilt(basic_Message());
}

ZtResult ParvexParamsAsFormControls::cmd_Query(unsigned index, zolt::ValueArray* vaQuery)
{
    (void)index;
    (void)vaQuery;
    if (!parseArgs())
        return ZTRC_FAILED;
    return ZTRC_NOTIMPL;
}

unsigned ParvexParamsAsFormControls::basic_CmdFlags()
{
    return ParvexCmdFlagsModel;
}
