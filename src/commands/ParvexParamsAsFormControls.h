#pragma once
// "parvex.paramsAsFormControls": hands the selected material item's properties form to the host. Registered with its arguments, flags, button
// and item popups; its work comes with a later release, so a run whose arguments
// name what it needs answers not implemented, and so does its query.

#include <string>

#include "zolt/sdk.h"

class ParvexParamsAsFormControls : public CZtBasicCommand {
public:
    ParvexParamsAsFormControls();

    static void init_Type();

    void cmd_Execute(unsigned flags) override;
    ZtResult cmd_Query(unsigned index, zolt::ValueArray* vaQuery) override;
    unsigned basic_CmdFlags() override;

    // True when the arguments name what the command needs; fills the members.
    bool parseArgs();
};
