/*
 * Resets a material item's inputs. parseArgs finds the registry key from the item's "pvxName"
 * channel, falling back to the item's identity. cmd_Execute then resets that key's tweaks in the
 * registry, refreshes the item and reselects the current item.
 */
#include "ParvexCmdReset.h"

#include "CommandPattern.h"
#include "ItemChoiceMenus.h"
#include "ParvexRegistry.h"
#include "zolt/ZoltSceneHelpers.h"

ParvexCmdReset::ParvexCmdReset()
{
    dyna_Add("Parvex", "&item");
}

void ParvexCmdReset::init_Type()
{
    registerParvexCommand<ParvexCmdReset>("parvex.reset");
}

bool ParvexCmdReset::parseArgs()
{
    if (!parseParvexItem(*this, mItem))
        return false;
    mParvexName = mItem.GetIdentity();
    if (mParvexName.empty())
        return false;
    // An item without the channel keeps its identity as the key.
    CZtUser_ChannelRead read;
    if (read.from(mItem))
        read.GetString(mItem, "pvxName", mParvexName);
    return true;
}

void ParvexCmdReset::cmd_Execute(unsigned flags)
{
    (void)flags;
    // An argument that names no material item, or an item with an empty identity, is refused.
    if (!parseArgs()) {
        refuseArguments(basic_Message());
        return;
    }
    // The registry is reset before the refresh and the reselection, so both see the default
    // values.
    ParvexRegistry::getInstance()->resetTweaks(mParvexName);
    refreshParvexItem(mItem);
    reselectCurrentItem();
}

unsigned ParvexCmdReset::basic_CmdFlags()
{
    return ParvexCmdFlagsModel;
}

bool ParvexCmdReset::basic_ButtonName(std::string& name)
{
    name = "Reset Parvex";
    return true;
}

CZtImpl_UIValueHints* ParvexCmdReset::atrui_UIValue(unsigned index)
{
    if (index == 0)
        return new ParvexItemChoiceMenu();
    return CZtBasicCommand::atrui_UIValue(index);
}
