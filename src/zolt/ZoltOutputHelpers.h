#pragma once
// Scene helpers of output layers: the set-up of an output clip item with its image-map
// layer in the shader tree, the table of material effects an output drives, the UV map
// of the selection, and the lookup of an output's clip item.

#include <string>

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
// one image-map layer beside the material (a layer this output had before and that
// shows no clip any more is taken again rather than a second one made). Records the
// layer on the material ("output_", "outmap_") and in the registry.
// Throws 0x80000000, with nothing touched, when the registry holds no activated output
// `id` under `key`; throws 0x80000017 when no scene is current (the clip is then filled
// and named, but no layer is made).
void setupOutputItem(CZtUser_Item clip, CZtUser_Item material, const std::string& id, const std::string& key);

// The output clip item of output `id` among the material's reverse links in the scene's
// "source" graph: the first whose "outputName" equals id, else the first whose unique
// name contains id. False, and nothing found, for an empty id or when none matches.
bool findOutputClip(const CZtUser_Scene& scene, const CZtUser_Item& material, const std::string& id,
    CZtUser_Item& clip);
