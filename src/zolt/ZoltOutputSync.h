#pragma once
// Keeps a material item's output clip items and state channels ("output_ID") in step
// with the registry's activated outputs when the scene changes under the plug-in: repair
// after a duplication, removal of clips, and switching a graph's outputs on again.
// The helpers that need the current scene throw ZTRC_NOSCENE (unsigned) without one.

#include <string>

#include "zolt/sdk.h"

// Brings one output's state channel and clip in line: an active output with its clip and
// a cleared one without a clip stay; anything else ends as 0 without a clip.
void synchroniseOutput(CZtUser_Item material, std::string identifier);
// synchroniseOutput for every output stored for the item's key, in output-key order.
void synchroniseAllOutputs(CZtUser_Item material);
// Removes the output's clip item and clears its state channel; nothing changes when the
// output has no clip.
void removeSceneOutput(CZtUser_Item material, const std::string& identifier);
// removeSceneOutput for every output stored for the item's key; the registry keeps them.
void removeAllSceneOutputs(CZtUser_Item material);
// Switches off every output whose clip the material item shows but that the current
// graph of its entry lacks (an archive read again, or a scene loaded, after the archive
// lost outputs): such a clip would show no image and fail every bake. Its clip goes and
// its state channel is cleared; its layer and the layer's record stay, so the output
// shows in it again should the archive bring it back. Works in the item's own scene.
void switchOffVanishedOutputs(CZtUser_Item material);
// Runs "parvex.activate IDENTITY OUTPUT STATE" for every stored output of the key that is
// enabled on that graph, in output-key order. Unless keep is set, each output's next
// registry toggle update is turned off first.
void setOutputs(std::string identity, std::string key, unsigned int graphIndex, std::string state, bool keep);
