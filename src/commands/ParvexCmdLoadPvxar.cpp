#include "ParvexCmdLoadPvxar.h"

#include "CommandPattern.h"
#include "ItemChoiceMenus.h"
#include "ParvexHelpers.h"
#include "ParvexLog.h"
#include "ParvexRegistry.h"
#include "zolt/ZoltDialog.h"
#include "zolt/ZoltOutputHelpers.h"
#include "zolt/ZoltOutputSync.h"
#include "zolt/ZoltSceneHelpers.h"

ParvexCmdLoadPvxar::ParvexCmdLoadPvxar()
{
    dyna_Add("Parvex", "&item");
    dyna_Add("Path", "string");
}

void ParvexCmdLoadPvxar::init_Type()
{
    registerParvexCommand<ParvexCmdLoadPvxar>("parvex.load");
}

bool ParvexCmdLoadPvxar::parseArgs()
{
    if (!parseParvexItem(*this, mItem))
        return false;
    mIdentity = mItem.GetIdentity();
    if (mIdentity.empty())
        return false;
    dyna_String(1, mPath, "");
    if (mPath.empty())
        mPath = ZoltDialog::fileOpenDialog("Open A Parvex...", "Parvex", "pvxar");
    return !mPath.empty();
}

bool ParvexCmdLoadPvxar::reportFailure(int loadResult)
{
    CZtUser_Message& msg = basic_Message();
    switch (loadResult) {
    case ParvexRegistry::LoadOtherMaterial:
        setParvexMessage(msg, ZTRC_FAILED, ParvexMsgOtherMaterial);
        return true;
    case ParvexRegistry::LoadNoGraph:
        setParvexMessage(msg, ZTRC_FAILED, ParvexMsgArchiveNotValid);
        return true;
    case ParvexRegistry::LoadPathRefused:
        // A path with a zero byte names no file: refused as the other commands refuse it.
        refuseArguments(msg);
        ParvexLog().Error("cannot read the archive file " + shownPath(mPath) + ": " + pathWithZeroByteReason,
            "ParvexCmdLoadPvxar::cmd_Execute");
        return true;
    case ParvexRegistry::LoadUnreadable: {
        // A file that cannot be read changes nothing: neither a registered material nor
        // the item's path. The user chose this file, so the message names it and why it
        // cannot be read (message 1002 is for a scene's archive that moved).
        setParvexMessage(msg, ZTRC_FAILED, ParvexMsgArchiveUnreadable);
        msg.SetArg(1, shownPath(mPath));
        msg.SetArg(2, mUnreadable);
        ParvexLog().Error("cannot read the archive file " + shownPath(mPath) + ": " + mUnreadable,
            "ParvexCmdLoadPvxar::cmd_Execute");
        return true;
    }
    default:
        return false;
    }
}

void ParvexCmdLoadPvxar::cmd_Execute(unsigned flags)
{
    (void)flags;
    // Only a material item takes an archive: another item would be renamed, given the
    // material's channels, or take over the registry entry of the key it carries.
    CZtUser_Item given;
    if (!parseParvexItem(*this, given)) {
        refuseArguments(basic_Message());
        return;
    }
    if (!parseArgs())
        return;

    std::string key = readParvexName(mItem);
    if (key.empty())
        key = freshParvexKey(mItem);

    ParvexRegistry* registry = ParvexRegistry::getInstance();
    int result = registry->addParvex(mItem, key, mPath, &mUnreadable);
    if (result == ParvexRegistry::LoadSameMaterial) {
        // The same material again: a fresh entry, into which the item's stored input
        // values are read back by the set-up below. The fresh entry shows graph 0, so
        // the clips of another graph's outputs go first, as a change of graph takes
        // them: none stays on without an image.
        if (registry->getGraphIndexFromName(key) != 0)
            removeAllSceneOutputs(mItem);
        registry->removeParvex(key);
        result = registry->addParvex(mItem, key, mPath, &mUnreadable);
    }
    if (reportFailure(result))
        return;

    // The layers of the outputs stay theirs across the reload: an output shown again
    // takes its own layer.
    setupKeepingOutputLayers(mItem, key, mPath);
    // Outputs the archive no longer has are switched off; the others stay on.
    switchOffVanishedOutputs(mItem);
    refreshParvexItem(mItem);
    reselectCurrentItem();
}

unsigned ParvexCmdLoadPvxar::basic_CmdFlags()
{
    return ParvexCmdFlagsModelUI;
}

bool ParvexCmdLoadPvxar::basic_ButtonName(std::string& name)
{
    CZtUser_Item item;
    if (!parseParvexItem(*this, item))
        return false;
    name = readParvexName(item).empty() ? "Load pvxar" : "Reload pvxar";
    return true;
}

CZtImpl_UIValueHints* ParvexCmdLoadPvxar::atrui_UIValue(unsigned index)
{
    if (index == 0)
        return new ParvexItemChoiceMenu();
    return CZtBasicCommand::atrui_UIValue(index);
}
