#pragma once
// "parvex.about": shows the version record of the engine in use as message 1007.

#include <string>

#include "zolt/sdk.h"

class ParvexCmdAbout : public CZtBasicCommand {
public:
    static void init_Type();

    void cmd_Execute(unsigned flags) override;
    unsigned basic_CmdFlags() override;
    bool basic_ButtonName(std::string& name) override;
};
