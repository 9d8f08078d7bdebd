/*
 * Registers "parvex.paramsAsFormControls" with one string argument. Enabling and querying both
 * return ZT_OK and do nothing else. atrui_UIValueHints does the work: it scans the item selection
 * and hands the host the first item whose type is either "Parvex" or "material.ParvexMaterial".
 * The two notifiers name the events after which the host asks for those hints again.
 */
#include "ParvexParamsAsFormControls.h"

#include "CommandPattern.h"

ParvexParamsAsFormControls::ParvexParamsAsFormControls()
{
    dyna_Add("tweaks", "string");
    basic_SetFlags(0, 6u);
}

void ParvexParamsAsFormControls::init_Type()
{
    registerParvexCommand<ParvexParamsAsFormControls>("parvex.paramsAsFormControls");
}

ZtResult ParvexParamsAsFormControls::cmd_Enable(zolt::Message* msg)
{
    (void)msg;
    return ZT_OK;
}

ZtResult ParvexParamsAsFormControls::cmd_Query(unsigned index, zolt::ValueArray* vaQuery)
{
    (void)index;
    (void)vaQuery;
    return ZT_OK;
}

unsigned ParvexParamsAsFormControls::basic_CmdFlags()
{
    return ParvexCmdFlagsModel;
}

bool ParvexParamsAsFormControls::basic_Notifier(int index, std::string& name, std::string& args)
{
    if (index == 0) {
        name = "select.event";
        args = "item +vdt";
        return true;
    }
    if (index == 1) {
        name = "channel.event";
        args = "+v Vdl.Refresh";
        return true;
    }
    return false;
}

ZtResult ParvexParamsAsFormControls::atrui_UIValueHints(unsigned index, zolt::RefObject** ppvObj)
{
    // Only argument 0 has hints, and a null out pointer fails instead of being written.
    if (index != 0 || !ppvObj)
        return ZTRC_FAILED;
    CZtUser_SelectionService selection;
    const unsigned type = selection.LookupType("item");
    CZtUser_ItemPacketTranslation packets;
    // Without the packet translation no selected packet can be turned into an item.
    if (!packets.autoInit())
        return ZTRC_FAILED;
    CZtUser_SceneService scenes;
    const int materialType = scenes.ItemType("Parvex");
    const int legacyType = scenes.ItemType("material.ParvexMaterial");
    for (void* packet = selection.ScanLoop(type, nullptr); packet; packet = selection.ScanLoop(type, packet)) {
        CZtUser_Item item;
        if (!packets.GetItem(packet, item))
            continue;
        const int itemType = item.Type();
        // The >= 0 tests skip a type name the scene service does not know, so no item is ever
        // compared against an unknown type.
        if ((materialType >= 0 && itemType == materialType) || (legacyType >= 0 && itemType == legacyType)) {
            *ppvObj = item.get();
            return ZT_OK;
        }
    }
    // The command fails when no selected item has either type.
    return ZTRC_FAILED;
}
