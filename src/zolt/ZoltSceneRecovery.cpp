#include "zolt/ZoltSceneRecovery.h"

#include "ParvexData.h"
#include "ParvexHelpers.h"
#include "ParvexLog.h"
#include "ParvexRegistry.h"
#include "zolt/ZoltDialog.h"
#include "zolt/ZoltSceneHelpers.h"

namespace {

const char* const kMessageTable = "parvex.item";
const unsigned kArchiveMissing = 1002;

// Writes the new key into "pvxName" of the items linked to the material item in reverse
// direction in a graph, last link first, when they carry "pvxName" and, with a former
// key given, only when it holds that key.
void rekeyLinkedItems(CZtUser_Scene& scene, const char* graphName, const CZtUser_Item& item,
    const std::string& key, const std::string& formerKey)
{
    CZtUser_ItemGraph graph;
    if (!scene.GetGraph(graphName, graph))
        return;
    for (unsigned i = graph.Reverse(item); i-- > 0;) {
        CZtUser_Item linked;
        if (!graph.Reverse(item, i, linked) || linked.ChannelIndex("pvxName") < 0)
            continue;
        std::string held;
        CZtUser_ChannelRead read;
        if (!formerKey.empty() && (!read.from(linked) || !read.GetString(linked, "pvxName", held) || held != formerKey))
            continue;
        CZtUser_ChannelWrite write;
        if (write.from(linked, 0.0))
            write.Set(linked, "pvxName", key);
    }
}

} // namespace

ParvexData* legacyRecord(const CZtUser_Item& item)
{
    CZtUser_Value value;
    CZtUser_ChannelRead read;
    if (!read.from(item) || !read.Object(item, "Vdl.InternalData", value))
        return nullptr;
    return zt::CastServer<ParvexData>("Vdl.DataSrv", value.Object().get());
}

bool hasLegacyRecord(const CZtUser_Item& item)
{
    ParvexData* legacy = legacyRecord(item);
    return legacy && !legacy->data.pvxarPath.empty();
}

unsigned prepareParvex(CZtUser_Item item, std::string key, std::string path)
{
    ParvexRegistry* registry = ParvexRegistry::getInstance();
    CZtUser_Scene scene = currentSceneOrThrow();

    // Gives the item a key that no entry holds, in "pvxName" and in the items that follow
    // it: grouped items always, output clips when they held the former key (all of them
    // when the item had none).
    const auto rekey = [&]() {
        const int channel = item.ChannelIndex("pvxName");
        if (channel < 0)
            throw ZTRC_FAILED;
        const std::string formerKey = key;
        key = freshParvexKey(item);
        CZtUser_ChannelWrite write;
        if (write.from(item, 0.0))
            write.Set(item, channel, key);
        rekeyLinkedItems(scene, "itemGroups", item, key, std::string());
        rekeyLinkedItems(scene, "source", item, key, formerKey);
    };

    // An item with an archive but no key is given one rather than an entry under "".
    bool rekeyed = false;
    if (key.empty()) {
        rekey();
        rekeyed = true;
    }
    int result = registry->addParvex(item, key, path);

    for (;;) {
        switch (result) {
        case ParvexRegistry::LoadAdded:
            return ZT_OK;
        case ParvexRegistry::LoadSameMaterial:
        case ParvexRegistry::LoadOtherMaterial: {
            // The item's own registration (its after-load run again) stays as it is.
            const ParvexEntry* entry = registry->findEntry(key);
            if (entry && entry->mItem.raw() == item.raw())
                return ZT_OK;
            // Keys are unique only within one run: a key stored by another run, or by
            // another scene open beside this one, may be held by any material. The item
            // gets a key of its own; a fresh key is held by no entry, so this happens
            // once.
            if (rekeyed)
                return ZTRC_FAILED;
            rekey();
            rekeyed = true;
            result = registry->addParvex(item, key, path);
            break;
        }
        case ParvexRegistry::LoadUnreadable: {
            const unsigned chosen = selectDifferentPVXARFile(item, key, path);
            if (chosen == ZTRC_FAILED)
                return ZTRC_FAILED;
            result = static_cast<int>(chosen);
            // A chosen archive whose key is held by another item is re-keyed with the
            // chosen path.
            path = readItemString(item, "pvxPath");
            break;
        }
        default:
            return ZTRC_FAILED;
        }
    }
}

unsigned selectDifferentPVXARFile(CZtUser_Item item, const std::string& key, const std::string& path)
{
    CZtUser_StdDialogService dialogs;
    CZtUser_Message message;
    dialogs.MessageAllocate(message);
    message.SetMsg(kMessageTable, kArchiveMissing);
    message.SetArg(1, path);
    message.SetCode(ZT_OK);
    if (dialogs.MessageOpen(message, "Parvex Error", "", "eijipoXmsppa") != 0)
        return ZTRC_FAILED;

    const std::string title = formatter("Looking For Parvex File > %s", basename(path).c_str());
    const std::string chosen = ZoltDialog::fileOpenDialog(title, "Parvex", "pvxar");

    const int channel = item.ChannelIndex("pvxPath");
    if (channel < 0)
        throw ZTRC_FAILED;
    // A cancelled choice keeps the stored path, so the scene still names its archive.
    if (chosen.empty())
        return ZTRC_FAILED;

    const int result = ParvexRegistry::getInstance()->addParvex(item, key, chosen);
    // A chosen path with a zero byte names no file: said, and taken as a cancelled choice.
    if (result == ParvexRegistry::LoadPathRefused) {
        ParvexLog().Error("cannot read the archive file " + shownPath(chosen) + ": " + pathWithZeroByteReason,
            "selectDifferentPVXARFile");
        return ZTRC_FAILED;
    }
    // A readable archive is kept even when its key turns out to be held: the caller
    // registers it under a key of the item's own.
    if (result == ParvexRegistry::LoadAdded || result == ParvexRegistry::LoadSameMaterial
        || result == ParvexRegistry::LoadOtherMaterial) {
        CZtUser_ChannelWrite write;
        if (write.from(item, 0.0))
            write.Set(item, channel, chosen);
    }
    return static_cast<unsigned>(result);
}

unsigned upgradeFrom701(CZtUser_Item item, std::string key, std::string path)
{
    // A record without an archive path stores nothing to convert: nothing is written.
    ParvexData* legacy = legacyRecord(item);
    if (!legacy || legacy->data.pvxarPath.empty())
        return ZTRC_FAILED;

    key = freshParvexKey(item);
    path = legacy->data.pvxarPath;
    CZtUser_ChannelWrite write;
    if (!write.from(item, 0.0))
        return ZTRC_FAILED;
    write.Set(item, "pvxName", key);
    write.Set(item, "pvxPath", path);

    const int result = ParvexRegistry::getInstance()->addParvex(item, key, path);
    if (result == ParvexRegistry::LoadUnreadable) {
        if (selectDifferentPVXARFile(item, key, path) != ZT_OK)
            return ZTRC_FAILED;
    } else if (result != ParvexRegistry::LoadAdded) {
        return ZTRC_FAILED;
    }
    write.Set(item, "Vdl.Refresh", randInt());
    return ZT_OK;
}
