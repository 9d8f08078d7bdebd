#pragma once
// "parvex.upgrade": rebuilds the shader-tree structure of a material item of the older
// release. A new shader group named by the old group's "ptag" takes the material item
// under the render item, the old group goes with its other sub-items, the item is set up
// for its registered material, the older output-size channels are copied, and every
// output that had an item in the older release (its legacy record in
// "Vdl.InternalData") gets an output clip with its image-map layer again.
//
// The material item is never removed with the old group, and the new group exists
// before the old one goes. The material must be registered under the item's key
// already (the scene load does that for items of the older release). Refused, with
// nothing changed: a group that is no shader group, does not hold the material item or
// holds another material item; an item without a legacy record; an item upgraded
// before (marked by its channel "pvxUpgraded").

#include <string>

#include "zolt/sdk.h"

class ParvexCmdUpgradePvx : public CZtBasicCommand {
public:
    ParvexCmdUpgradePvx();

    static void init_Type();

    void cmd_Execute(unsigned flags) override;
    unsigned basic_CmdFlags() override;
    bool basic_Notifier(int index, std::string& name, std::string& args) override;
    bool basic_ButtonName(std::string& name) override;
    CZtImpl_UIValueHints* atrui_UIValue(unsigned index) override;

    // True when argument 0 names a material item and argument 1 an item.
    bool parseArgs();

private:
    // True when the arguments allow an upgrade (see above).
    bool canUpgrade();
    // Marks the material item as upgraded.
    void markUpgraded();
    // Makes the new group under the render item and moves the material item into it;
    // false when the group cannot be made (nothing changed then).
    bool replaceGroup(CZtUser_Scene& scene);
    // Makes the output clips of the legacy record's outputs; false when one could not
    // be made or its output is unknown to the material (the others are made).
    bool remakeOutputs(CZtUser_Scene& scene, const std::string& key);

    CZtUser_Item mItem;
    CZtUser_Item mParent;
};
