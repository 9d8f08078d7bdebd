#pragma once
// "parvex.activate": switches one output of a material item on or off. On makes an
// output clip item with its image-map layer (setupOutputItem) and enables the output in
// the registry; off removes the clip item and disables the output. Without "Activated"
// each run turns the output the other way; with it, an output already in that state is
// left alone. The query answers whether the output is on.

#include <string>

#include "zolt/sdk.h"

class ParvexCmdActivateOutput : public CZtBasicCommand {
public:
    ParvexCmdActivateOutput();

    static void init_Type();

    void cmd_Execute(unsigned flags) override;
    ZtResult cmd_Query(unsigned index, zolt::ValueArray* vaQuery) override;
    unsigned basic_CmdFlags() override;
    bool basic_ButtonName(std::string& name) override;
    CZtImpl_UIValueHints* atrui_UIValue(unsigned index) override;

    // True when argument 0 names a material item with a key and argument 1 an output
    // name; fills the members.
    bool parseArgs();

private:
    // The output's state channel "output_<name>" (0 when missing).
    int readState();
    // Turn the output on or off; the answer is the registry's toggle value, 0 on failure
    // (the failure is on the command's message).
    int turnOn(CZtUser_Scene& scene);
    int turnOff(CZtUser_Scene& scene, int state);

    CZtUser_Item mItem;
    std::string mParvexName;
    std::string mOutputName;
};
