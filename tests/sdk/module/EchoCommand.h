#pragma once
// "test.echo Target:&item Label:string Count:integer(query) Flag:boolean": reports its
// arguments on its message (table "test.module", id 100) and stores Count in the
// target's "testCount" channel; the query answers that channel. Popups: argument 0
// offers "TestThing" items, argument 2 lists "One", "Two", "Three". The button shows
// Label; the notifiers are "select.event item +vdt" and "channel.event +v testCount".

#include "zolt/sdk.h"

namespace testmodule {

class EchoCommand : public CZtBasicCommand {
public:
    EchoCommand();

    static void init_Type();

    void cmd_Execute(unsigned flags) override;
    ZtResult cmd_Query(unsigned index, zolt::ValueArray* vaQuery) override;
    unsigned basic_CmdFlags() override { return 0x1000000u; }
    bool basic_Notifier(int index, std::string& name, std::string& args) override;
    bool basic_ButtonName(std::string& name) override;
    CZtImpl_UIValueHints* atrui_UIValue(unsigned index) override;

private:
    // Resolves argument 0 to mItem; false when it names no item.
    bool parseArgs();

    CZtUser_Item mItem;
};

} // namespace testmodule
