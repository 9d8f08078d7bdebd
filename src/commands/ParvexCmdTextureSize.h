#pragma once
// "parvex.texturesize": chooses the size of the textures the engine renders for a
// material item. The position in the popup of sizes ("32x32" is 0) becomes the base-2
// logarithm of the size in the item's "outputsize.X" and "outputsize.Y" channels, which
// the "$outputsize" tweak carries into the engine at the next evaluation. A position
// outside the popup is refused (0x80000003), with the reason in the log. The query
// answers the position of the item's size, and no value when the size is none the popup
// offers (the channels, written directly, can hold any size).

#include <optional>
#include <string>

#include "zolt/sdk.h"

class ParvexCmdTextureSize : public CZtBasicCommand {
public:
    // The sizes offered: "32x32" to "2048x2048", and "4096x4096" with a GPU engine.
    class OutSizePopup : public CZtUIListPopup {
    public:
        void UpdateLists() override;
    };

    ParvexCmdTextureSize();

    static void init_Type();

    void cmd_Execute(unsigned flags) override;
    ZtResult cmd_Query(unsigned index, zolt::ValueArray* vaQuery) override;
    unsigned basic_CmdFlags() override;
    bool basic_ButtonName(std::string& name) override;
    CZtImpl_UIValueHints* atrui_UIValue(unsigned index) override;

    // True when argument 0 names a material item with a registry key; fills the members.
    bool parseArgs();

    // The number of sizes the popup offers with the engine in use.
    static int sizeCount();
    // Why a position outside the popup is refused: the sizes the engine in use offers.
    static std::string outOfRangeReason(int position);
    // The popup position of a texture of 2^logX x 2^logY pixels with the engine in use;
    // none for a size the popup does not offer (a side below 32 or above the largest
    // size, or sides that differ).
    static std::optional<int> positionOfSize(int logX, int logY);

private:
    CZtUser_Item mItem;
    std::string mParvexName;
};
