#pragma once
// "parvex.bake": asks for a folder and saves the image of every output clip item of a
// material item there as a Targa file (bakeToDisk); a failed bake reports message 1009,
// its argument 1 naming the files not written and the reasons. A folder whose path holds
// a zero byte is refused (0x80000003), the reason in the log, and nothing is written.

#include <string>

#include "zolt/sdk.h"

class ParvexCmdBakeToDisk : public CZtBasicCommand {
public:
    ParvexCmdBakeToDisk();

    static void init_Type();

    void cmd_Execute(unsigned flags) override;
    unsigned basic_CmdFlags() override;
    bool basic_ButtonName(std::string& name) override;

    // True when argument 0 names an item; stores it.
    bool parseArgs();

private:
    CZtUser_Item mItem;
};
