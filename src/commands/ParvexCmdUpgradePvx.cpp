#include "ParvexCmdUpgradePvx.h"

#include <algorithm>
#include <vector>

#include "CommandPattern.h"
#include "ItemChoiceMenus.h"
#include "ParvexData.h"
#include "ParvexHelpers.h"
#include "ParvexLog.h"
#include "ParvexRegistry.h"
#include "zolt/ZoltOutputHelpers.h"
#include "zolt/ZoltSceneHelpers.h"
#include "zolt/ZoltSceneRecovery.h"

namespace {

const char* const kSource = "ParvexCmdUpgradePvx::cmd_Execute";
// The channel that marks a material item whose structure was upgraded already; it is
// saved with the scene, so an upgraded item is never upgraded a second time.
const char* const kUpgradedChannel = "pvxUpgraded";

// True when ancestor is the item or one of its parents.
bool isWithin(const CZtUser_Item& item, const CZtUser_Item& ancestor)
{
    CZtUser_Item current = item;
    for (int depth = 0; current.test() && depth < 10000; ++depth) {
        if (current.raw() == ancestor.raw())
            return true;
        CZtUser_Item parent;
        if (!current.GetParent(parent))
            return false;
        current = parent;
    }
    return false;
}

// True when a material item other than item lies within the group.
bool holdsOtherMaterial(const CZtUser_Item& group, const CZtUser_Item& item)
{
    for (unsigned i = 0; i < group.SubCount(); ++i) {
        CZtUser_Item sub;
        if (!group.GetSubItem(i, sub))
            continue;
        if ((sub.raw() != item.raw() && isParvexItem(sub)) || holdsOtherMaterial(sub, item))
            return true;
    }
    return false;
}

} // namespace

ParvexCmdUpgradePvx::ParvexCmdUpgradePvx()
{
    dyna_Add("Parvex", "&item");
    dyna_Add("Parent", "&item");
    basic_SetFlags(0, ParvexArgFlagsQuery);
}

void ParvexCmdUpgradePvx::init_Type()
{
    registerParvexCommand<ParvexCmdUpgradePvx>("parvex.upgrade");
}

bool ParvexCmdUpgradePvx::parseArgs()
{
    return parseParvexItem(*this, mItem) && parseItemArgument(*this, 1, mParent);
}

bool ParvexCmdUpgradePvx::canUpgrade()
{
    // The old group is a shader group that holds this material item and no other one:
    // everything in it is removed.
    if (!isExactly(mParent, "mask") || mParent.raw() == mItem.raw() || !isWithin(mItem, mParent)
        || holdsOtherMaterial(mParent, mItem))
        return false;
    // Only an item of the older release, and only once.
    if (!hasLegacyRecord(mItem) || mItem.ChannelIndex(kUpgradedChannel) >= 0)
        return false;
    // Its set-up needs the material registered under its key.
    return ParvexRegistry::getInstance()->getParvexFromName(readItemString(mItem, "pvxName")) != nullptr;
}

void ParvexCmdUpgradePvx::markUpgraded()
{
    runHostCommand(formatter("!channel.create %s integer default:1 item:%s", kUpgradedChannel,
        zt::Quote(mItem.GetIdentity()).c_str()));
    CZtUser_ChannelWrite write;
    if (write.from(mItem, 0.0))
        write.Set(mItem, kUpgradedChannel, 1);
}

bool ParvexCmdUpgradePvx::replaceGroup(CZtUser_Scene& scene)
{
    const std::string ptag = readItemString(mParent, "ptag");
    CZtUser_Item group;
    if (!scene.NewItem("mask", group))
        return false;
    CZtUser_Item render;
    scene.GetItem(CZtUser_SceneService().ItemType("polyRender"), 0, render);

    group.SetName(ptag.c_str());
    if (render.test())
        group.SetParent(render);
    CZtUser_ChannelWrite write;
    if (write.from(group, 0.0))
        write.Set(group, "ptag", ptag);
    mItem.SetParent(group);
    if (render.test())
        runHostCommand(formatter("item.parent item:%s parent:%s position:1", zt::Quote(group.GetIdentity()).c_str(),
            zt::Quote(render.GetIdentity()).c_str()));

    // The material item is in the new group now, so nothing removed here takes it along.
    for (unsigned i = mParent.SubCount(); i-- > 0;) {
        CZtUser_Item sub;
        if (mParent.GetSubItem(i, sub) && !isWithin(mItem, sub))
            scene.RemItem(sub);
    }
    scene.RemItem(mParent);
    return true;
}

bool ParvexCmdUpgradePvx::remakeOutputs(CZtUser_Scene& scene, const std::string& key)
{
    ParvexData* legacy = legacyRecord(mItem);
    if (!legacy)
        return true;

    // The record's map has no order of its own: outputs are made in identifier order.
    std::vector<std::string> identifiers;
    for (const auto& [identifier, output] : legacy->data.outputs) {
        if (!output.firstItem.identity.empty())
            identifiers.push_back(identifier);
    }
    std::sort(identifiers.begin(), identifiers.end());

    ParvexRegistry* registry = ParvexRegistry::getInstance();
    bool complete = true;
    for (const std::string& identifier : identifiers) {
        CZtUser_Item clip;
        if (!scene.NewItem("ParvexOutput", clip))
            return false;
        if (registry->activateOutput(key, identifier) != 0) {
            // An output the material's current graph does not have gets no clip.
            scene.RemItem(clip);
            ParvexLog().Error("the material has no output " + identifier + " to upgrade", kSource);
            complete = false;
            continue;
        }
        try {
            setupOutputItem(clip, mItem, identifier, key);
        } catch (unsigned) {
            scene.RemItem(clip);
            complete = false;
        }
    }
    return complete;
}

void ParvexCmdUpgradePvx::cmd_Execute(unsigned flags)
{
    (void)flags;
    if (!parseArgs()) {
        refuseArguments(basic_Message());
        return;
    }
    CZtUser_Scene scene;
    if (!currentSceneOrFail(basic_Message(), scene))
        return;
    // Refused before anything changes.
    if (!canUpgrade()) {
        basic_Message().SetCode(ZTRC_FAILED);
        return;
    }
    const std::string key = readItemString(mItem, "pvxName");
    if (!replaceGroup(scene)) {
        basic_Message().SetCode(ZTRC_FAILED);
        return;
    }
    // The old structure is gone from here on, whatever follows.
    markUpgraded();

    const std::string path = readItemString(mItem, "pvxPath");
    if (setupParvexItem(mItem, key, path) != 0) {
        basic_Message().SetCode(ZTRC_FAILED);
        return;
    }

    CZtUser_ChannelRead read;
    CZtUser_ChannelWrite write;
    read.from(mItem);
    write.from(mItem, 0.0);
    write.Set(mItem, "outputsize.X", read.IValue(mItem, "OutputSize.X"));
    write.Set(mItem, "outputsize.Y", read.IValue(mItem, "OutputSize.Y"));

    const bool complete = remakeOutputs(scene, key);
    write.Set(mItem, "Vdl.Refresh", randInt());
    if (!complete)
        basic_Message().SetCode(ZTRC_FAILED);
}

unsigned ParvexCmdUpgradePvx::basic_CmdFlags()
{
    return ParvexCmdFlagsModel;
}

bool ParvexCmdUpgradePvx::basic_Notifier(int index, std::string& name, std::string& args)
{
    return CZtBasicCommand::basic_Notifier(index, name, args);
}

bool ParvexCmdUpgradePvx::basic_ButtonName(std::string& name)
{
    name = "Upgrade 701 Parvex";
    return true;
}

CZtImpl_UIValueHints* ParvexCmdUpgradePvx::atrui_UIValue(unsigned index)
{
    if (index == 0)
        return new ParvexItemChoiceMenu();
    if (index == 1)
        return new MatItemChoiceMenu();
    return CZtBasicCommand::atrui_UIValue(index);
}
