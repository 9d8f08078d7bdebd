#pragma once
// "test.fail Code:integer Mode:string(query)": fails on purpose. Executing throws Code
// as a result code, or a non-code exception when Mode is "other"; the query, the
// button name and the popups throw the same way. With Mode "disabled" the command
// says it is disabled (code 0x80000000, table "test.module", id 7).

#include "zolt/sdk.h"

namespace testmodule {

class FailCommand : public CZtBasicCommand {
public:
    FailCommand();

    static void init_Type();

    void cmd_Execute(unsigned flags) override;
    ZtResult cmd_Query(unsigned index, zolt::ValueArray* vaQuery) override;
    unsigned basic_CmdFlags() override { return 0x6000000u; }
    bool basic_Enable(CZtUser_Message& msg) override;
    bool basic_ButtonName(std::string& name) override;
    CZtImpl_UIValueHints* atrui_UIValue(unsigned index) override;

private:
    // Throws what the arguments ask for.
    void fail() const;
};

} // namespace testmodule
