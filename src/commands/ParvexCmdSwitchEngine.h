#pragma once
// "parvex.switch": records the engine choice (0 the CPU engine, 1 a GPU engine) in the
// host user value "parvex.engine", asking first before it records the GPU engine. The
// engine in use is not touched: the choice is read when the registry is next created.
// Any other engine number is refused with 0x80000003.

#include <string>

#include "zolt/sdk.h"

class ParvexCmdSwitchEngine : public CZtBasicCommand {
public:
    class EnginePopup : public CZtUIListPopup {
    public:
        void UpdateLists() override;
    };

    ParvexCmdSwitchEngine();

    static void init_Type();

    void cmd_Execute(unsigned flags) override;
    ZtResult cmd_Query(unsigned index, zolt::ValueArray* vaQuery) override;
    unsigned basic_CmdFlags() override;
    bool basic_ButtonName(std::string& name) override;
    CZtImpl_UIValueHints* atrui_UIValue(unsigned index) override;

    // Defines the user value (as 0) when it does not exist; true when the argument asks
    // for another engine than the one recorded.
    bool parseArgs();
};
