// The scene item listener of the item package "Parvex". Nothing thrown inside leaves a
// notification: a failing step ends the handling of that notification.

#include "ParvexItemPackage.h"

#include <vector>

#include "ParvexRegistry.h"
#include "zolt/ZoltOutputHelpers.h"
#include "zolt/ZoltOutputSync.h"
#include "zolt/ZoltSceneHelpers.h"

namespace {

// Runs one notification's work; a thrown result code (or anything else) ends it quietly.
template <class Work>
void handleQuietly(Work work)
{
    try {
        work();
    } catch (...) {
    }
}

// The stills that feed the original (its reverse links in "reference") feed the copy too,
// in the same order, so that the copy's image inputs find the stills their channels name.
void shareStills(const CZtUser_Item& original, const CZtUser_Item& copy)
{
    CZtUser_ItemGraph references;
    if (!original.test() || original == copy || !references.from(copy, "reference"))
        return;
    for (unsigned i = 0; i < references.Reverse(original); ++i) {
        CZtUser_Item still;
        if (references.Reverse(original, i, still))
            references.SetLink(still, static_cast<int>(references.Forward(still)), copy, -1);
    }
}

// A duplicated material item: the copy carries the old key; it gets its own key and an
// entry from the same archive with the old entry's outputs and current graph, is set up
// for that graph, and its channel values go into its engine inputs. It forgets the
// original's output layers, and shows the stills the original shows.
void materialAdded(CZtUser_Item item)
{
    const std::string path = readItemString(item, "pvxPath");
    const std::string oldKey = readItemString(item, "pvxName");
    ParvexRegistry* registry = ParvexRegistry::getInstance();
    if (oldKey.empty() || !registry->getParvexFromName(oldKey))
        return;
    if (const ParvexEntry* original = registry->findEntry(oldKey))
        shareStills(original->mItem, item);
    synchroniseAllOutputs(item);
    const std::string newKey = freshParvexKey(item);
    CZtUser_ChannelWrite write;
    if (write.from(item, 0.0))
        write.Set(item, "pvxName", newKey);
    registry->addParvex(item, newKey, path);
    // The graph index comes over before the set-up, so the copy is named, keyed and
    // tweaked for the graph it shows.
    registry->copyChannels(oldKey, newKey);
    setupParvexItem(item, newKey, path);
    // The copy carries the original's layer records of every graph; its outputs get
    // layers of their own.
    forgetOutputLayers(item, newKey);
    registry->applyTweaks(item, newKey);
}

// A deleted image-map layer: when it was an active output's layer, the output's clip goes
// and the registry forgets the output; the material's "outmap_" is cleared in any case.
// The material is the one of the layer's parent that records it, else (a layer moved by
// the user, or one the registry does not know) any material item of the scene recording it.
void layerRemoved(CZtUser_Item layer)
{
    ParvexRegistry* registry = ParvexRegistry::getInstance();
    const std::string mapIdentity = layer.GetIdentity();
    // Only the outputs of the layer's own scene: another scene open beside it may hold a
    // layer of the same identity.
    CZtUser_Scene scene;
    if (!layer.GetContext(scene))
        return;
    std::string identifier = registry->locateOutput(mapIdentity, false, scene);
    CZtUser_Item parent;
    CZtUser_Item material;
    if (!layer.GetParent(parent) || GetParvexItem(parent, identifier, mapIdentity, material) != 0) {
        // A layer the user moved away from its material, or that the registry does not
        // know (an entry made anew by a reload): the output that records it as its own.
        bool found = false;
        for (const OutputLayerRecord& record : outputLayerRecords(scene, mapIdentity))
            if (!found && (identifier.empty() || record.output == identifier)) {
                material = record.material;
                identifier = record.output;
                found = true;
            }
        if (!found)
            return;
    }
    CZtUser_ChannelRead read;
    const int state = read.from(material) ? read.IValue(material, "output_" + identifier) : 0;
    if (state == 1) {
        CZtUser_ItemGraph source;
        if (source.from(material, "source"))
            source.SetLink(layer, 0, material, 999);
        removeSceneOutput(material, identifier);
        registry->locateOutput(mapIdentity, true, scene);
    }
    const int outmap = material.ChannelIndex("outmap_" + identifier);
    CZtUser_ChannelWrite write;
    if (outmap >= 0 && write.from(material, 0.0))
        write.String(material, static_cast<unsigned>(outmap), "--");
}

// A still that is being deleted: every material item it feeds (its forward links in
// "reference") stops showing it. Each image input, of any graph, whose channel names the
// still shows none ("(none)", which clears the engine input), and the material item
// evaluates again, so that its outputs no longer hold the still's image.
void stillRemoved(const CZtUser_Item& still)
{
    CZtUser_ItemGraph references;
    if (!references.from(still, "reference"))
        return;
    std::vector<CZtUser_Item> materials;
    for (unsigned i = 0; i < references.Forward(still); ++i) {
        CZtUser_Item linked;
        if (references.Forward(still, i, linked) && isExactly(linked, "Parvex"))
            materials.push_back(linked);
    }
    ParvexRegistry* registry = ParvexRegistry::getInstance();
    for (CZtUser_Item& material : materials) {
        bool cleared = false;
        for (const auto& graph : registry->getAllInstancesFromName(readItemString(material, "pvxName")))
            for (const auto& input : graph->getInputs()) {
                if (!input->mDesc.isImage())
                    continue;
                const std::string channel = tweakChannelName(input->mDesc.mIdentifier.c_str());
                CZtUser_Item named;
                if (!findReferencedClip(material, readItemString(material, channel.c_str()), named)
                    || named != still)
                    continue;
                CZtUser_ChannelWrite write;
                if (write.from(material, 0.0))
                    write.Set(material, channel.c_str(), std::string("(none)"));
                cleared = true;
            }
        if (cleared)
            refreshParvexItem(material);
    }
}

// True when the channel at index is the item's channel of that name.
bool isChannel(const CZtUser_Item& item, unsigned index, const char* name)
{
    unsigned found = 0;
    return ZtSucceeded(item.ChannelLookup(name, &found)) && found == index;
}

// A still's colour space or image, or an output clip's colour space, changed: when the clip
// feeds a material item (a still linked to it in "reference", an output clip in "source"),
// the material items evaluate again, so that the still is read anew or the output is
// written in its clip's colour space.
void clipChanged(const CZtUser_Item& clip, unsigned index)
{
    const bool output = isExactly(clip, "ParvexOutput");
    if (!isChannel(clip, index, "colorspace") && (output || !isChannel(clip, index, "imageStack")))
        return;
    CZtUser_ItemGraph graph;
    if (!graph.from(clip, output ? "source" : "reference"))
        return;
    bool feedsMaterial = false;
    for (unsigned i = 0; i < graph.Forward(clip) && !feedsMaterial; ++i) {
        CZtUser_Item linked;
        feedsMaterial = graph.Forward(clip, i, linked) && isExactly(linked, "Parvex");
    }
    CZtUser_Scene scene;
    if (feedsMaterial && clip.GetContext(scene))
        scene.EvalModInvalidate("ParvexItemModifier");
}

// Restores the re-entry flag however the handling ends.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag) : mFlag(flag), mSaved(flag) { mFlag = true; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;
    ~FlagGuard() { mFlag = mSaved; }

private:
    bool& mFlag;
    bool mSaved;
};

} // namespace

void ParvexItemPackage::sil_ItemAdd(zolt::Item* raw)
{
    CZtUser_Item item(raw);
    if (!item.test() || !isExactly(item, "Parvex"))
        return;
    handleQuietly([&] { materialAdded(item); });
}

void ParvexItemPackage::sil_ItemRemove(zolt::Item* raw)
{
    CZtUser_Item item(raw);
    if (!item.test() || isExactly(item, "ParvexOutput"))
        return;
    if (isExactly(item, "imageMap")) {
        handleQuietly([&] { layerRemoved(item); });
    } else if (isExactly(item, "videoStill")) {
        handleQuietly([&] { stillRemoved(item); });
    } else if (isExactly(item, "Parvex")) {
        const std::string key = readItemString(item, "pvxName");
        // A key that was never registered must not make the registry (and choose the
        // engine) while the host tears items down.
        if (!key.empty())
            handleQuietly([&] { ParvexRegistry::getInstance()->removeParvex(key); });
    }
}

void ParvexItemPackage::sil_ChannelValue(const char* action, zolt::Item* raw, unsigned index)
{
    static const std::string sceneAction = "scene";
    static bool alreadyHandlingChange = false;

    const std::string actionName = action ? action : "";
    CZtUser_Item item(raw);
    if (item.test() && (isExactly(item, "videoStill") || isExactly(item, "ParvexOutput")))
        handleQuietly([&] { clipChanged(item, index); });
    const bool counts = actionName == sceneAction || (item.test() && isExactly(item, "Parvex"));
    if (!counts || alreadyHandlingChange)
        return;
    FlagGuard guard(alreadyHandlingChange);
    handleQuietly([&] {
        CZtUser_SelectionService selection;
        if (selection.Count(selection.LookupType("cinema")) == 0)
            return;
        CZtUser_Scene scene;
        if (CZtSceneSelection().Get(scene))
            scene.EvalModInvalidate("ParvexItemModifier");
        unsigned autoExport = 0;
        if (actionName == "edit" && item.test() && ZtSucceeded(item.ChannelLookup("Autoexport.Enabled", &autoExport))
            && autoExport == index)
            ParvexRegistry::getInstance()->checkAutomaticExport(item);
    });
}
