#include "ParvexCmdLoadPvxar.h"

#include "CommandPattern.h"
#include "ItemChoiceMenus.h"
#include "ParvexLog.h"
#include "ParvexRegistry.h"
#include "zolt/ZoltDialog.h"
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
    if (!parseMaterialItem(*this, mItem))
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
    case ParvexRegistry::LoadUnreadable:
        // A file that cannot be read changes nothing: neither a registered material nor
        // the item's path.
        setParvexMessage(msg, ZTRC_FAILED, ParvexMsgArchiveMissing);
        msg.SetArg(1, mPath);
        ParvexLog().Error("cannot read the archive file " + mPath, "ParvexCmdLoadPvxar::cmd_Execute");
        return true;
    default:
        return false;
    }
}

void ParvexCmdLoadPvxar::cmd_Execute(unsigned flags)
{
    (void)flags;
    if (!parseArgs())
        return;

    std::string key = readParvexName(mItem);
    if (key.empty())
        key = freshParvexKey(mItem);

    ParvexRegistry* registry = ParvexRegistry::getInstance();
    int result = registry->addParvex(mItem, key, mPath);
    if (result == ParvexRegistry::LoadSameMaterial) {
        // The same material again: a fresh entry, into which the item's stored input
        // values are read back by the set-up below. The fresh entry shows graph 0, so
        // the clips of another graph's outputs go first, as a change of graph takes
        // them: none stays on without an image.
        if (registry->getGraphIndexFromName(key) != 0)
            removeAllSceneOutputs(mItem);
        registry->removeParvex(key);
        result = registry->addParvex(mItem, key, mPath);
    }
    if (reportFailure(result))
        return;

    setupParvexItem(mItem, key, mPath);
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
    if (!parseMaterialItem(*this, item))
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
