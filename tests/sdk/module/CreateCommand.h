#pragma once
// "test.create": makes a "TestThing" item in the current scene (Command interface only,
// no arguments); fails with ZTRC_NOSCENE when no scene is current.

#include "zolt/sdk.h"

namespace testmodule {

class CreateCommand : public CZtBasicCommand {
public:
    static void init_Type();

    void cmd_Execute(unsigned flags) override;
    unsigned basic_CmdFlags() override { return 0x6000000u; }
};

} // namespace testmodule
