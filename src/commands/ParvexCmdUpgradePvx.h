#pragma once
// "parvex.upgrade": converts a material item of the older release. Registered with its arguments, flags, button
// and item popups; its work comes with a later release, so a run whose arguments
// name what it needs answers not implemented, and so does its query.

#include <string>

#include "zolt/sdk.h"

class ParvexCmdUpgradePvx : public CZtBasicCommand {
public:
    ParvexCmdUpgradePvx();

    static void init_Type();

    void cmd_Execute(unsigned flags) override;
    ZtResult cmd_Query(unsigned index, zolt::ValueArray* vaQuery) override;
    unsigned basic_CmdFlags() override;
    bool basic_Notifier(int index, std::string& name, std::string& args) override;
    bool basic_ButtonName(std::string& name) override;
    CZtImpl_UIValueHints* atrui_UIValue(unsigned index) override;

    // True when the arguments name what the command needs; fills the members.
    bool parseArgs();

private:
    CZtUser_Item mItem;
    CZtUser_Item mParent;
};
