#pragma once
// "parvex.shadingmode": chooses the shading mode before an archive is loaded. Registered with its arguments, flags, button
// and item popups; its work comes with a later release, so a run whose arguments
// name what it needs answers not implemented, and so does its query.

#include <string>

#include "zolt/sdk.h"

class ParvexCmdSwitchShadingMode : public CZtBasicCommand {
public:
    ParvexCmdSwitchShadingMode();

    static void init_Type();

    void cmd_Execute(unsigned flags) override;
    ZtResult cmd_Query(unsigned index, zolt::ValueArray* vaQuery) override;
    unsigned basic_CmdFlags() override;
    bool basic_ButtonName(std::string& name) override;

    // True when the arguments name what the command needs; fills the members.
    bool parseArgs();

private:
    CZtUser_Item mItem;
};
