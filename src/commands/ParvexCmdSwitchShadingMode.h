#pragma once
// "parvex.shadingmode": chooses a material item's shading mode (0 "Default", 1 "Unreal",
// 2 "Unity"), which decides the engine shader placed beside the material and the
// material effect each output drives. Refused with message 1011 once an archive is
// loaded into the item; the mode takes effect at the next load. A mode outside the
// popup is refused with 0x80000003.

#include <string>

#include "zolt/sdk.h"

class ParvexCmdSwitchShadingMode : public CZtBasicCommand {
public:
    class ShadingModePopup : public CZtUIListPopup {
    public:
        void UpdateLists() override;
    };

    ParvexCmdSwitchShadingMode();

    static void init_Type();

    void cmd_Execute(unsigned flags) override;
    ZtResult cmd_Query(unsigned index, zolt::ValueArray* vaQuery) override;
    unsigned basic_CmdFlags() override;
    bool basic_ButtonName(std::string& name) override;
    CZtImpl_UIValueHints* atrui_UIValue(unsigned index) override;

    // True when argument 0 names a material item; fills mItem.
    bool parseArgs();

private:
    CZtUser_Item mItem;
};
