#pragma once
// The item modifier "test.ProbeModifier", used the way the plug-in's modifier is: it
// works on "ProbeThing" items; each element declares "probeCount" as output, the time,
// "probeCount" as input again and "probeInput" as input (an item without "probeInput"
// gets no element: AddChan throws). Each evaluation records
// "eval ID time:T input:N", writes probeCount + 1 through the attributes, writes the
// undeclared "probeLabel" directly and marks its own modifier again, none of which may
// make it run again. "test.invalidate NAME" marks a modifier of the current scene and
// logs "probe: invalidated" with the sub-entry NAME to "vdl-pvx".

#include "zolt/sdk.h"

namespace testmodule {

class ProbeElement : public CZtItemModifierElement {
public:
    ProbeElement(CZtUser_Evaluation& evaluation, const CZtUser_Item& item);
    void Eval(CZtUser_Evaluation& evaluation, CZtUser_Attributes& attributes) override;

private:
    CZtUser_Item mItem;
    unsigned mCountIndex;
    unsigned mTimeIndex;
    unsigned mInputIndex;
};

class ProbeModifier : public CZtItemModifierServer {
public:
    static void init_Type();

    const char* ItemType() override { return "ProbeThing"; }
    CZtItemModifierElement* Alloc(CZtUser_Evaluation& evaluation, zolt::Item* item) override;
};

class InvalidateCommand : public CZtBasicCommand {
public:
    InvalidateCommand();
    static void init_Type();
    void cmd_Execute(unsigned flags) override;
    unsigned basic_CmdFlags() override { return ZT_CMDFLAG_MODEL; }
};

} // namespace testmodule
