/*
 * Registers "parvex.shadingmode" with an item argument and an integer mode argument, and only the
 * mode can be queried. Execution parses the item, checks the mode range, and refuses any item that
 * already reads a Parvex name. Otherwise it writes the mode into "pvxShadingMode". The query
 * answers GetShadingMode for the same item. The popup on the mode argument lists the mode names in
 * value order.
 */
#include "ParvexCmdSwitchShadingMode.h"

#include "CommandPattern.h"
#include "zolt/ZoltSceneHelpers.h"

namespace {

const ZtResult kRefusedCode = 0x84800004u;
const int kModeCount = 3;

} // namespace

ParvexCmdSwitchShadingMode::ParvexCmdSwitchShadingMode()
{
    dyna_Add("Parvex", "&item");
    dyna_Add("shadingMode", "integer");
    // Argument 1 gets the query flags, so cmd_Query answers the item's current mode for it.
    basic_SetFlags(1, ParvexArgFlagsQuery);
}

void ParvexCmdSwitchShadingMode::init_Type()
{
    registerParvexCommand<ParvexCmdSwitchShadingMode>("parvex.shadingmode");
}

bool ParvexCmdSwitchShadingMode::parseArgs()
{
    return parseParvexItem(*this, mItem);
}

void ParvexCmdSwitchShadingMode::cmd_Execute(unsigned flags)
{
    (void)flags;
    if (!parseArgs()) {
        refuseArguments(basic_Message());
        return;
    }

    // A mode argument that is not given reads as 0, the first popup entry.
    const int mode = dyna_Int(1, 0);
    // Only the modes of the popup: Default, Unreal, Unity.
    if (mode < 0 || mode >= kModeCount) {
        refuseArguments(basic_Message());
        return;
    }
    // An item whose Parvex name is not empty is refused with kRefusedCode and the shading-mode
    // message before any channel is written.
    if (!readParvexName(mItem).empty()) {
        setParvexMessage(basic_Message(), kRefusedCode, ParvexMsgShadingModeRefused);
        return;
    }
    CZtUser_ChannelWrite write;
    // Set runs only after write.from succeeds, and a failure of either one marks the command
    // failed.
    if (!write.from(mItem, 0.0) || !write.Set(mItem, "pvxShadingMode", mode))
        basic_Message().SetCode(ZTRC_FAILED);
}

ZtResult ParvexCmdSwitchShadingMode::cmd_Query(unsigned index, zolt::ValueArray* vaQuery)
{
    (void)index;
    if (!parseArgs())
        return ParvexArgumentsRefused;

    return answerQueryInt(vaQuery, GetShadingMode(mItem));
}

unsigned ParvexCmdSwitchShadingMode::basic_CmdFlags()
{
    return ParvexCmdFlagsModelUI;
}

bool ParvexCmdSwitchShadingMode::basic_ButtonName(std::string& name)
{
    name = "Shading Mode";
    return true;
}

CZtImpl_UIValueHints* ParvexCmdSwitchShadingMode::atrui_UIValue(unsigned index)
{
    // Only the mode argument gets a popup; the item argument gets none.
    if (index == 1)
        return new ShadingModePopup();
    return nullptr;
}

void ParvexCmdSwitchShadingMode::ShadingModePopup::UpdateLists()
{
    // The list position is the value written, so "Unity", third here, stores 2.
    for (const char* mode : {"Default", "Unreal", "Unity"})
        mUserNames.push_back(mode);
}
