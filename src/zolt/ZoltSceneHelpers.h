#pragma once
// Scene helpers of material items: the current scene, reading a string channel, the
// registry key, the set-up after every load or change of graph (name, key and path,
// engine shader, selection, output and input channels), the shader-tree placement
// helpers, the shading mode, and small helpers that run commands, re-select the current
// item and make an item evaluate again.
// Failures of host calls are not examined: a step that the host refuses stays undone.

#include <string>

#include "zolt/sdk.h"

// Runs one host command text at once (flags all set, tag 0); its result is not used.
void runHostCommand(const std::string& text);

// The registry key of an item: its identity followed by the address of its host
// interface as a stream prints a pointer ("0x" and lower-case hexadecimal digits).
std::string nameParvex(CZtUser_Item item);

// A key for the item that no registry entry holds: nameParvex, followed by "#" and a
// number when an entry holds that already.
std::string freshParvexKey(CZtUser_Item item);

// The item's integer channel holding the index of the graph it shows (made by
// setupParvexItem once the item shows a graph other than 0).
constexpr const char* kShownGraphChannel = "Graph.Current";
// The graph index stored in that channel; 0 when the item has none (a scene saved before
// the channel existed) or it holds a negative value.
unsigned storedGraphIndex(const CZtUser_Item& item);

// True when the item is valid and of exactly the named type (not one derived from it).
bool isExactly(const CZtUser_Item& item, const char* typeName);

// The current scene; throws ZTRC_NOSCENE when no scene is current.
CZtUser_Scene currentSceneOrThrow();

// The item's string channel in its scene's "edit" action; empty when it has none.
std::string readItemString(const CZtUser_Item& item, const char* channel);

// Prepares the material item for the graph currently selected in the entry under key,
// and records that graph in kShownGraphChannel: 0 when done, -1 (nothing touched) when
// no graph instance is registered under key.
int setupParvexItem(CZtUser_Item item, std::string key, const std::string& path);

// Positions among the parent's children ("parent" graph) of the lowest default shader,
// material item and engine shader, -1 where none; answers -1 when the children cannot
// be listed, else 0.
int FindShadersPosition(CZtUser_Item& parent, int* defaultShader, int* material, int* engineShader);
// The highest-placed child of the type that is not a material item.
bool FindSibling(CZtUser_Item& parent, int type, CZtUser_Item& found);
// Links the item under the parent at a position (-1: the end); true when linked.
bool SetParentAtPosition(CZtUser_Item& item, CZtUser_Item& parent, int position);
// The position of the highest-placed default shader; the stored value is left alone
// when there is none.
bool FindBaseShaderPosition(CZtUser_Item& parent, int* position);
// Deletes the highest-placed plain material among the parent's children.
void DeleteBaseMaterial(CZtUser_Item& parent);

// The item's "pvxShadingMode", -1 when it cannot be read.
int GetShadingMode(CZtUser_Item& item);
// While the item has no archive ("pvxName" empty), takes the shading mode over from the
// highest-placed engine shader beside the item (through "parvex.shadingmode"); answers
// the mode found.
int SetShadingModeWidget(CZtUser_Item& item, CZtUser_Item& parent, const std::string& identity);

// The highest-placed material item under the parent whose "outmap_" channel of the
// output holds the image-map identity: 0 when found, else -1.
int GetParvexItem(CZtUser_Item& parent, const std::string& outputIdentifier, const std::string& mapIdentity,
    CZtUser_Item& found);

// Runs "parvex.selectgraph" for the item with the graph index.
void setGraph(std::string identity, unsigned int index);
// Makes the item the only selected item.
void selectOnlyItem(const CZtUser_Item& item);
// Selects the most recently selected item again, so the host rebuilds its form.
void reselectCurrentItem();
// Writes a new random value into the item's "Vdl.Refresh".
void refreshParvexItem(CZtUser_Item item);
