/*
 * Creates a "Parvex" material item and places it in the shader tree. selectedItem picks a target
 * from the selection, and cmd_Execute takes that target as the shader group, or else its parent
 * when that is a "mask". With a group, the new item goes into it at the engine shader's position;
 * without one, it goes under the scene's first "polyRender" item at the base shader's position. In
 * both cases the render item's base material is deleted, and the new item is named after its
 * identity and made the only selection.
 */
#include "ParvexCmdCreate.h"

#include "CommandPattern.h"
#include "ParvexRegistry.h"
#include "zolt/ZoltDialog.h"
#include "zolt/ZoltSceneHelpers.h"

namespace {

// The first selected "mask" in the selection's scan order, else the last selected item;
// nothing held when no item is selected.
CZtUser_Item selectedItem(int maskType)
{
    CZtUser_SelectionService selection;
    unsigned type = selection.LookupType("item");
    CZtUser_ItemPacketTranslation packets;
    CZtUser_Item selected;
    if (!packets.autoInit())
        return selected;
    // Each item the scan meets overwrites selected, so with no mask in the selection the last
    // scanned item wins; a mask stops the scan at once.
    for (void* packet = selection.ScanLoop(type, nullptr); packet; packet = selection.ScanLoop(type, packet)) {
        CZtUser_Item item;
        if (!packets.GetItem(packet, item))
            continue;
        selected = item;
        if (item.Type() == maskType)
            break;
    }
    return selected;
}

} // namespace

void ParvexCmdCreate::init_Type()
{
    registerParvexCommand<ParvexCmdCreate>("parvex.create", true);
}

void ParvexCmdCreate::cmd_Execute(unsigned flags)
{
    (void)flags;
    CZtUser_Scene scene;
    if (!currentSceneOrFail(basic_Message(), scene))
        return;

    CZtUser_SceneService types;
    const int maskType = types.ItemType("mask");
    CZtUser_Item selected = selectedItem(maskType);
    if (!selected.test()) {
        ZoltDialog::infoBox("parvex.create", "Please select a Shader Group to add a Parvex Item.");
        return;
    }

    CZtUser_Item render;
    scene.GetItem(types.ItemType("polyRender"), 0, render);
    // A selected item that is neither a mask nor a mask's child leaves group empty, so the new
    // item goes under the render item.
    CZtUser_Item group;
    if (selected.Type() == maskType)
        group = selected;
    else if (CZtUser_Item up; selected.GetParent(up) && up.Type() == maskType)
        group = up;

    ParvexRegistry::getInstance();

    CZtUser_Item item;
    if (!scene.NewItem("Parvex", item)) {
        basic_Message().SetCode(ZTRC_FAILED);
        return;
    }

    if (group.test()) {
        item.SetParent(group);
        DeleteBaseMaterial(group);
        // The positions start at -1; if engineShader stays negative, SetParentAtPosition is
        // skipped and the item keeps the place SetParent gave it.
        int defaultShader = -1;
        int material = -1;
        int engineShader = -1;
        FindShadersPosition(group, &defaultShader, &material, &engineShader);
        if (engineShader >= 0)
            SetParentAtPosition(item, group, engineShader);
    } else {
        int position = -1;
        FindBaseShaderPosition(render, &position);
        SetParentAtPosition(item, render, position);
    }
    DeleteBaseMaterial(render);

    item.SetName(item.GetIdentity().c_str());
    selectOnlyItem(item);
}

unsigned ParvexCmdCreate::basic_CmdFlags()
{
    return ParvexCmdFlagsModelUI;
}

bool ParvexCmdCreate::basic_ButtonName(std::string& name)
{
    name = "Create Parvex";
    return true;
}
