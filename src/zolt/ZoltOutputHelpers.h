#pragma once
// Scene helpers of output layers: the set-up of an output clip item with its image-map
// layer in the shader tree, the table of material effects an output drives, the UV map
// of the selection, the lookup of an output's clip item, and the material's records of
// its output layers ("outmap_"), kept across a set-up so that each output keeps one layer.

#include <string>
#include <vector>

#include "zolt/sdk.h"

// Host effect names by shading mode (0 Default, 1 Unreal, 2 Unity) and channel use (the
// order of gChannelNames); null where an output of that use drives no effect.
constexpr int ParvexShadingModes = 3;
constexpr int ParvexChannelUses = 30;
extern const char* const gChannelEffectMap[ParvexShadingModes][ParvexChannelUses];

// The clip colour space of an output's channel use: "vusk-default:sRGB" for diffuse,
// base colour and specular, "vusk-default:linear" for every other use.
const char* outputColorSpace(int channelUse);
// True when outputs of the channel use have an sRGB clip: their images hold the engine's
// linear values encoded with the sRGB curve.
bool isSRGBChannelUse(int channelUse);

// The name of the most recently selected vertex map; "Texture" when none is selected.
std::string getSelectionUVMap();

// Fills a freshly made output clip item for output `id` of the material registered
// under `key`, links the clip's refresh channel to the material's, and gives the output
// one image-map layer beside the material. A layer this output had before (recorded in
// "outmap_" or in the registry) that is still in the scene, shows no clip and is recorded
// by no other output is taken again, wherever the user moved it and with what the user
// set on it (its effect, invert flag and locator's projection and UV map are written as
// for a new layer). Records the layer on the material ("output_", "outmap_") and in the
// registry.
// Throws 0x80000000, with nothing touched, when the registry holds no activated output
// `id` under `key`; throws 0x80000017 when no scene is current (the clip is then filled
// and named, but no layer is made).
void setupOutputItem(CZtUser_Item clip, CZtUser_Item material, const std::string& id, const std::string& key);

// The output clip item of output `id` among the material's reverse links in the scene's
// "source" graph: the first whose "outputName" equals id, else the first whose unique
// name contains id. False, and nothing found, for an empty id or when none matches.
bool findOutputClip(const CZtUser_Scene& scene, const CZtUser_Item& material, const std::string& id,
    CZtUser_Item& clip);

// An output of a material item that records a layer as its own ("outmap_").
struct OutputLayerRecord {
    CZtUser_Item material;
    std::string output;
};
// Every output, of any graph of any material item in the scene, that records the layer
// of that identity as its own; none for an empty identity.
std::vector<OutputLayerRecord> outputLayerRecords(const CZtUser_Scene& scene, const std::string& layerIdentity);

// setupParvexItem (item, key, path) for the key's current graph, keeping the layers that
// the graph's outputs recorded on the item ("outmap_") and that are still in its scene:
// the set-up sets every record to "--", and an output shown again afterwards takes its
// own layer instead of making another. An output whose clip is still shown has its layer
// recorded in the registry again (an entry made anew by a reload knows none), so deleting
// that layer still switches the output off. Answers setupParvexItem's result.
int setupKeepingOutputLayers(CZtUser_Item item, const std::string& key, const std::string& path);

// Sets the layer records ("outmap_") of the outputs of every graph of the key to "--":
// a copy of a material item shows its outputs in layers of its own, never in those of the
// item it was copied from.
void forgetOutputLayers(const CZtUser_Item& material, const std::string& key);
