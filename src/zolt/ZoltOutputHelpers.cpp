/*
 * Connects a graph output to the scene: setupOutputItem names and configures the output's clip,
 * links it to the material, finds or makes an image-map layer for it, records that layer on the
 * material and in the registry, and sets the layer's effect and UV projection. Layers are
 * remembered per output in the material's "outmap_" channels; outputLayerRecords reads them back
 * across every Parvex item, findFormerLayer uses that to reuse a clipless layer, and
 * setupKeepingOutputLayers carries them over a fresh setup. gChannelEffectMap gives the texture
 * effect for each shading mode and channel use, a null entry meaning no effect is set.
 */
#include "zolt/ZoltOutputHelpers.h"

#include <vector>

#include "OutputColourSpace.h"
#include "ParvexHelpers.h"
#include "ParvexRegistry.h"
#include "zolt/ZoltSceneHelpers.h"

// clang-format off
const char* const gChannelEffectMap[ParvexShadingModes][ParvexChannelUses] = {
    // Default
    {"diffColor", "diffColor", "dissolve", "lumiAmount", "lumiColor", nullptr, "layerMask", "normal", "bump", "bump",
     "displace", "specAmount", "specAmount", "specColor", nullptr, "rough", "anisoDir", nullptr, "tranColor",
     "reflAmount", "tranRough", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // Unreal
    {"baseUE", "baseUE", "opacUE", "emisUE", nullptr, "aoUE", nullptr, "normalUE", "bumpUE", "bumpUE",
     nullptr, "specUE", nullptr, nullptr, nullptr, "roughUE", nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "metallicUE", nullptr, nullptr},
    // Unity
    {"albedoUT", "albedoUT", nullptr, "emisUT", nullptr, "aoUT", nullptr, "normalUT", "bumpUT", "bumpUT",
     nullptr, "specUE", nullptr, nullptr, "smoothUT", nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "metallicUT", nullptr, nullptr},
};
// clang-format on

namespace {

// Column 2 of gChannelEffectMap holds the opacity effects ("dissolve", "opacUE"); a layer of this
// use is also inverted.
constexpr int ChannelUseOpacity = 2;
// Written to the locator's "projType" so the layer projects by UV map.
constexpr int ProjectionUV = 6;

std::string outputIdentifier(const Parvora::OutputInstance& output)
{
    const Parvora::string& id = output.mDesc.mIdentifier;
    return std::string(id.c_str(), id.size());
}

// Null when the layer does not provide the texture interface; every caller checks before use.
IZtTexture* textureOf(const CZtUser_Item& layer)
{
    return static_cast<IZtTexture*>(zt::UnkQuery(layer.raw(), zt::LookupGUID(IZtTexture::GUID)));
}

// Whether an output other than `id` of the material records the layer as its own: a stale
// record, whose layer was deleted and whose identity a new layer took after a scene load.
bool recordedByAnother(const CZtUser_Scene& scene, const CZtUser_Item& material, const std::string& id,
    const std::string& layer)
{
    // One record naming another material, or another output of this one, is enough: the layer then
    // belongs elsewhere.
    for (const OutputLayerRecord& record : outputLayerRecords(scene, layer))
        if (record.material != material || record.output != id)
            return true;
    return false;
}

// A layer that output `id` of the material had before (named in its "outmap_" channel or
// in the registry under any graph) and that shows no clip any more, because its clip was
// switched off or removed: taken again so that an output never piles up layers. A layer
// that another output records is left to that one.
bool findFormerLayer(const CZtUser_Scene& scene, const CZtUser_Item& material, const std::string& id,
    const std::string& key, CZtUser_Item& layer)
{
    std::vector<std::string> names;
    std::string outmap;
    CZtUser_ChannelRead read;
    // The material's own record is tried before the registry's names; the first name that
    // qualifies wins.
    if (read.from(material) && read.GetString(material, "outmap_" + id, outmap))
        names.push_back(outmap);
    ParvexRegistry* registry = ParvexRegistry::getInstance();
    for (const auto& [outputKey, output] : registry->getOutputsFromParvex(key))
        if (outputIdentifier(*output) == id)
            names.push_back(registry->GetMapName(key, outputKey));

    const int imageMap = CZtUser_SceneService().ItemType("imageMap");
    CZtUser_ItemGraph source;
    // Without the image-map type or the source graph no candidate can be checked, so none is
    // taken.
    if (imageMap < 0 || !source.from(scene, "source"))
        return false;
    for (const std::string& name : names) {
        CZtUser_Item candidate;
        if (name.empty() || !scene.GetItem(name, candidate) || !candidate.IsA(imageMap))
            continue;
        // The name must be the candidate's identity, not just a name that finds it; a layer with a
        // forward source link still has a clip, since setupOutputItem links each layer to its
        // clip.
        if (candidate.GetIdentity() != name || source.Forward(candidate) != 0
            || recordedByAnother(scene, material, id, name))
            continue;
        layer = candidate;
        return true;
    }
    return false;
}

// The layers that the outputs of a graph recorded on the material ("outmap_") and that
// are still image-map items of its scene, as output identifier and layer identity.
using RecordedLayers = std::vector<std::pair<std::string, std::string>>;

RecordedLayers recordedLayers(const CZtUser_Item& material, const Parvora::GraphInstance& graph)
{
    RecordedLayers layers;
    CZtUser_Scene scene;
    CZtUser_ChannelRead read;
    const int imageMap = CZtUser_SceneService().ItemType("imageMap");
    // Any missing piece (scene, channel reader, image-map type) gives an empty list.
    if (!material.GetContext(scene) || !read.from(material) || imageMap < 0)
        return layers;
    for (const auto& output : graph.getOutputs()) {
        const std::string id = outputIdentifier(*output);
        std::string identity;
        CZtUser_Item layer;
        // A layer counts only when the recorded identity still finds an image-map whose identity
        // is exactly that text.
        if (read.GetString(material, "outmap_" + id, identity) && scene.GetItem(identity, layer)
            && layer.IsA(imageMap) && layer.GetIdentity() == identity)
            layers.emplace_back(id, identity);
    }
    return layers;
}

// A new image-map layer under the material's parent: at the position of the highest
// default shader when the parent is the render item, else where the host appends.
bool newLayer(CZtUser_Scene& scene, const CZtUser_Item& material, CZtUser_Item& layer)
{
    if (!scene.NewItem("imageMap", layer))
        return false;
    CZtUser_Item parent;
    // A material with no parent leaves the new layer where NewItem put it, and still succeeds.
    if (!material.GetParent(parent))
        return true;
    if (isExactly(parent, "polyRender")) {
        // Starts at -1 before FindBaseShaderPosition is given it.
        int position = -1;
        FindBaseShaderPosition(parent, &position);
        SetParentAtPosition(layer, parent, position);
    } else {
        layer.SetParent(parent);
    }
    return true;
}

} // namespace

bool isSRGBChannelUse(int channelUse)
{
    // Only diffuse, base colour and specular carry sRGB values; every other use, including an
    // unknown one, is linear.
    switch (channelUse) {
    case 0:  // diffuse
    case 1:  // baseColor
    case 11: // specular
        return true;
    default:
        return false;
    }
}

const char* outputColorSpace(int channelUse)
{
    return isSRGBChannelUse(channelUse) ? "vusk-default:sRGB" : "vusk-default:linear";
}

std::string getSelectionUVMap()
{
    CZtUser_SelectionService selection;
    const unsigned type = selection.LookupType("vmap");
    CZtLoc_VMapPacketTranslation vmaps;
    std::string name;
    // Recent is asked only when the "vmap" type exists.
    void* packet = type ? selection.Recent(type) : nullptr;
    if (packet && selection.GetImplementation(type, vmaps) && ZtSucceeded(vmaps.Name(packet, name)))
        return name;
    // Fallback when no UV map is selected or its name cannot be read.
    return "Texture";
}

void setupOutputItem(CZtUser_Item clip, CZtUser_Item material, const std::string& id, const std::string& key)
{
    ParvexRegistry* registry = ParvexRegistry::getInstance();
    const unsigned graphIndex = registry->getGraphIndexFromName(key);
    Parvora::OutputInstance* output = registry->getOutputFromName(key, graphIndex, id);
    // Failures are thrown as an unsigned result code, here and when no layer can be had.
    if (!output)
        throw static_cast<unsigned>(ZTRC_FAILED);
    const int channelUse = output->mDesc.mChannelUse;
    const ParvexOutputUserData* data = ParvexOutputUserData::get(output);
    const std::string clipIdentity = clip.GetIdentity();

    CZtUser_ChannelWrite setup;
    setup.setupFrom(clip);
    setup.Set(clip, "pvxName", key);
    setup.Set(clip, "outputName", id);
    setup.Set(clip, "colorspace", outputColorSpace(channelUse));
    // A new clip's colour space is the channel use's, whatever an earlier clip said.
    setOutputColourSpace(*output, isSRGBChannelUse(channelUse));
    setup.Set(clip, "Autoexport.Path", data ? data->mTempPath : std::string());
    // The string channel is created on the clip by host command before its value is set just
    // after.
    runHostCommand(formatter("!channel.create {%s} string item:%s", "Output_Name", clipIdentity.c_str()));
    setup.Set(clip, "Output_Name", id);

    // Selects the material's and the clip's Vdl.Refresh channels in that order and toggles a link
    // between them.
    runHostCommand("select.channel {" + material.GetIdentity() + ":Vdl.Refresh} set");
    runHostCommand("select.channel {" + clipIdentity + ":Vdl.Refresh} add");
    runHostCommand("channel.link toggle");

    Parvora::GraphInstance* graph = registry->getParvexFromName(key);
    const std::string label = graph ? std::string(graph->mDesc->mLabel.c_str()) : std::string();
    // E.g. label "Rock" and output "height" name the clip "Rock_height"; with no graph it is
    // "_height".
    clip.SetName((label + "_" + id).c_str());

    CZtUser_Scene scene = currentSceneOrThrow();

    CZtUser_Item layer;
    // A former layer is reused first; only when none qualifies is a new one made.
    if (!findFormerLayer(scene, material, id, key, layer) && !newLayer(scene, material, layer))
        throw static_cast<unsigned>(ZTRC_FAILED);
    const std::string layerIdentity = layer.GetIdentity();

    // The output's state: the first activation links the clip to the material, a later
    // one sets that link again and turns the state's sign.
    CZtUser_ChannelRead read;
    read.from(material);
    const std::string stateChannel = formatter("output_%s", id.c_str());
    const int state = read.IValue(material, stateChannel);
    CZtUser_ItemGraph source;
    source.from(material, "source");
    int newState = 1;
    if (state == 0) {
        source.AddLink(clip, material);
    } else {
        // E.g. a state of -1 becomes 1 and 1 becomes -1; a first activation (state 0) writes 1.
        source.SetLink(clip, 0, material, 999);
        newState = -state;
    }
    CZtUser_ChannelWrite edit;
    edit.from(clip, 0.0);
    edit.Set(material, stateChannel.c_str(), newState);
    const int outmap = material.ChannelIndex(formatter("%s%s", "outmap_", id.c_str()));
    // The layer is recorded only on a material that has this output's "outmap_" channel.
    if (outmap >= 0)
        edit.String(material, static_cast<unsigned>(outmap), layerIdentity.c_str());
    // The registry learns the layer too, under this output's button index.
    registry->SetMapName(key, getButtonIndex(key, graphIndex, id), layerIdentity);

    IZtTexture* texture = textureOf(layer);
    if (texture)
        texture->SetClip(clip.raw());

    const int mode = read.IValue(material, "pvxShadingMode");
    // Mode and use are bounds-checked against the table; a null entry means SetEffect is not
    // called.
    if (texture && mode >= 0 && mode < ParvexShadingModes && channelUse >= 0 && channelUse < ParvexChannelUses)
        if (const char* effect = gChannelEffectMap[mode][channelUse])
            texture->SetEffect(effect);
    if (channelUse == ChannelUseOpacity)
        edit.Set(layer, "invert", 1);

    zolt::Item* rawLocator = nullptr;
    // Only when the texture hands back a locator is it set to UV projection with the selected UV
    // map.
    if (texture && ZtSucceeded(texture->Locator(&rawLocator)) && rawLocator) {
        CZtUser_Item locator(rawLocator);
        rawLocator->release();
        CZtUser_ChannelWrite locatorSetup;
        locatorSetup.setupFrom(locator);
        locatorSetup.Set(locator, "projType", ProjectionUV);
        locatorSetup.Set(locator, "uvMap", getSelectionUVMap());
    }

    // Linked last; this forward link from layer to clip is what findFormerLayer checks to tell a
    // layer that still shows a clip.
    source.AddLink(layer, clip);
}

bool findOutputClip(const CZtUser_Scene& scene, const CZtUser_Item& material, const std::string& id,
    CZtUser_Item& clip)
{
    CZtUser_ItemGraph source;
    // An empty id would match every unique name in the second pass, so it finds nothing.
    if (id.empty() || !source.from(scene, "source"))
        return false;
    // First pass: a clip linked into the material whose "outputName" is exactly the id.
    for (unsigned i = 0; i < source.Reverse(material); ++i) {
        CZtUser_Item linked;
        std::string name;
        CZtUser_ChannelRead read;
        if (source.Reverse(material, i, linked) && read.from(linked) && read.GetString(linked, "outputName", name)
            && name == id) {
            clip = linked;
            return true;
        }
    }
    for (unsigned i = 0; i < source.Reverse(material); ++i) {
        CZtUser_Item linked;
        // Second pass, only when none matched: any linked item whose unique name contains the id,
        // e.g. "height" in "Rock_height".
        if (source.Reverse(material, i, linked) && linked.GetUniqueName().find(id) != std::string::npos) {
            clip = linked;
            return true;
        }
    }
    return false;
}

std::vector<OutputLayerRecord> outputLayerRecords(const CZtUser_Scene& scene, const std::string& layerIdentity)
{
    std::vector<OutputLayerRecord> records;
    const int materialType = CZtUser_SceneService().ItemType("Parvex");
    // An empty identity or no "Parvex" item type gives no records.
    if (layerIdentity.empty() || materialType < 0)
        return records;
    ParvexRegistry* registry = ParvexRegistry::getInstance();
    for (unsigned i = 0; i < scene.ItemCount(materialType); ++i) {
        CZtUser_Item material;
        CZtUser_ChannelRead read;
        if (!scene.GetItem(materialType, i, material) || !read.from(material))
            continue;
        const std::string key = readItemString(material, "pvxName");
        // Items with no graph key are skipped.
        if (key.empty())
            continue;
        // Every instance of the key's graph is checked, and each output whose "outmap_" channel
        // names the layer adds one record, so a layer may yield several.
        for (const auto& graph : registry->getAllInstancesFromName(key))
            for (const auto& output : graph->getOutputs()) {
                const std::string id = outputIdentifier(*output);
                std::string recorded;
                if (read.GetString(material, "outmap_" + id, recorded) && recorded == layerIdentity)
                    records.push_back({material, id});
            }
    }
    return records;
}

int setupKeepingOutputLayers(CZtUser_Item item, const std::string& key, const std::string& path)
{
    ParvexRegistry* registry = ParvexRegistry::getInstance();
    Parvora::GraphInstance* graph = registry->getParvexFromName(key);
    // Recorded layers are read before setupParvexItem runs and written back after it.
    const RecordedLayers layers = graph ? recordedLayers(item, *graph) : RecordedLayers();
    const int result = setupParvexItem(item, key, path);
    CZtUser_ChannelWrite write;
    CZtUser_Scene scene;
    // The setup's result is returned whether or not any layer is restored.
    if (layers.empty() || !write.from(item, 0.0) || !item.GetContext(scene))
        return result;
    const unsigned graphIndex = registry->getGraphIndexFromName(key);
    for (const auto& [id, identity] : layers) {
        write.Set(item, ("outmap_" + id).c_str(), identity);
        // An output still shown across a reload: its entry, made anew, learns the layer,
        // so that deleting the layer still switches the output off.
        CZtUser_Item clip;
        if (!findOutputClip(scene, item, id, clip))
            continue;
        // An output whose clip is still linked but which the registry no longer knows is activated
        // again before its map name is set.
        if (!registry->getOutputFromName(key, graphIndex, id))
            registry->activateOutput(key, id);
        registry->SetMapName(key, getButtonIndex(key, graphIndex, id), identity);
    }
    return result;
}

void forgetOutputLayers(const CZtUser_Item& material, const std::string& key)
{
    CZtUser_ChannelWrite write;
    if (!write.from(material, 0.0))
        return;
    for (const auto& graph : ParvexRegistry::getInstance()->getAllInstancesFromName(key))
        for (const auto& output : graph->getOutputs()) {
            // "--" replaces the record in every "outmap_" channel the material has, for every
            // instance of the key's graph.
            const int outmap = material.ChannelIndex("outmap_" + outputIdentifier(*output));
            if (outmap >= 0)
                write.String(material, static_cast<unsigned>(outmap), "--");
        }
}
