#pragma once
// "parvex.reset": returns every input of the material item's current graph to its
// default, writes the defaults into the item's input channels, makes the item evaluate
// again and has the host rebuild its form.

#include <string>

#include "zolt/sdk.h"

class ParvexCmdReset : public CZtBasicCommand {
public:
    ParvexCmdReset();

    static void init_Type();

    void cmd_Execute(unsigned flags) override;
    unsigned basic_CmdFlags() override;
    bool basic_ButtonName(std::string& name) override;
    CZtImpl_UIValueHints* atrui_UIValue(unsigned index) override;

    // True when the arguments name what the command needs; fills the members.
    bool parseArgs();

private:
    CZtUser_Item mItem;
    std::string mParvexName;
};
