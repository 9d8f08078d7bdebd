// The registry's activated outputs: activation, the host's toggle, image-map names,
// copies for duplicated items, the colour spaces of output clips and the hand-over of
// images to them.

#include "ColourSpace.h"
#include "OutputColourSpace.h"
#include "ParvexLog.h"
#include "ParvexRegistry.h"
#include "zolt/ZoltSceneHelpers.h"

namespace {

// Position of a graph instance among an entry's graph instances; -1 when it is not one.
int graphPosition(const ParvexEntry& entry, const Parvora::GraphInstance& graph)
{
    // Compares addresses, so only an instance held by this very entry matches; a graph instance of
    // another entry gives -1.
    for (std::size_t i = 0; i < entry.mGraphInstances.size(); ++i)
        if (entry.mGraphInstances[i].get() == &graph)
            return static_cast<int>(i);
    return -1;
}

// The user data of the activated output stored under the output key; null when the entry is null,
// the key is not stored or the output carries no user data.
ParvexOutputUserData* storedUserData(ParvexEntry* entry, const std::string& outputKey)
{
    if (!entry)
        return nullptr;
    auto it = entry->mOutputs.find(outputKey);
    return it == entry->mOutputs.end() ? nullptr : ParvexOutputUserData::get(it->second);
}

} // namespace

int ParvexRegistry::activateOutput(std::string key, std::string identifier)
{
    ParvexEntry* entry = findEntry(key);
    if (!entry)
        return -1;
    // The stored key and the user data's graph index both name the graph current at activation:
    // index 2 and identifier "basecolor" under key "mat" give the output key "mat>2>basecolor".
    const unsigned index = entry->mGraphIndex;
    Parvora::GraphInstance* graph = entry->getCurrentParvex();
    Parvora::OutputInstance* output = graph ? findOutputByIdentifier(*graph, identifier) : nullptr;
    if (!output)
        return -1;
    if (ParvexOutputUserData* data = ParvexOutputUserData::get(output)) {
        data->mGraphIndex = static_cast<int>(index);
        // Set so that the next setOutputToggleState applies the host's toggle to this output.
        data->mRegistryUpdate = true;
    }
    // Activating the same output again overwrites the same key, so an output is stored at most
    // once per graph index.
    entry->mOutputs[getButtonIndex(key, index, identifier)] = output;
    // An output activated for a clip the material item already shows (a scene load) takes
    // the clip's colour space first. A result computed in another colour space is not
    // exported: the render that its change calls for exports it.
    followClipColourSpaces(entry->mItem, key);
    if (entry->mAutoExport && !output->mDirty)
        doAutomaticExport(*entry, output);
    return 0;
}

// Ignores unknown entries and outputs that were not activated under this graph index. A state of 1
// enables the output and any other value disables it, but only when the output has no user data or
// its mRegistryUpdate is set. The flag is set again afterwards, so one turnOffRegistryUpdate makes
// exactly one toggle be skipped.
void ParvexRegistry::setOutputToggleState(std::string key, unsigned int graphIndex, std::string identifier, int state)
{
    ParvexEntry* entry = findEntry(key);
    if (!entry)
        return;
    auto it = entry->mOutputs.find(getButtonIndex(key, graphIndex, identifier));
    if (it == entry->mOutputs.end())
        return;
    ParvexOutputUserData* data = ParvexOutputUserData::get(it->second);
    if (!data || data->mRegistryUpdate) {
        it->second->mEnabled = state == 1;
        if (data)
            data->mGraphIndex = static_cast<int>(graphIndex);
    }
    if (data)
        data->mRegistryUpdate = true;
}

// Clears mRegistryUpdate, so the next setOutputToggleState for this output leaves its enabled
// state as it is.
void ParvexRegistry::turnOffRegistryUpdate(const std::string& key, const std::string& outputKey)
{
    if (ParvexOutputUserData* data = storedUserData(findEntry(key), outputKey))
        data->mRegistryUpdate = false;
}

void ParvexRegistry::SetMapName(const std::string& key, const std::string& outputKey, const std::string& mapName)
{
    if (ParvexOutputUserData* data = storedUserData(findEntry(key), outputKey))
        data->mMapName = mapName;
}

// Gives an empty string both for an unknown output and for an output with no map name.
std::string ParvexRegistry::GetMapName(const std::string& key, const std::string& outputKey)
{
    ParvexOutputUserData* data = storedUserData(findEntry(key), outputKey);
    return data ? data->mMapName : std::string();
}

Parvora::OutputInstance* ParvexRegistry::getOutputFromName(const std::string& key, unsigned int graphIndex,
                                                           const std::string& identifier)
{
    ParvexEntry* entry = findEntry(key);
    if (!entry)
        return nullptr;
    auto it = entry->mOutputs.find(getButtonIndex(key, graphIndex, identifier));
    return it == entry->mOutputs.end() ? nullptr : it->second;
}

std::map<std::string, Parvora::OutputInstance*> ParvexRegistry::getOutputsFromParvex(const std::string& key)
{
    ParvexEntry* entry = findEntry(key);
    // Returns a copy of the map whose pointers refer to the entry's output instances, which the
    // map does not own.
    return entry ? entry->mOutputs : std::map<std::string, Parvora::OutputInstance*>();
}

std::string ParvexRegistry::locateOutput(const std::string& mapName, bool erase)
{
    return locateOutput(mapName, erase, nullptr);
}

std::string ParvexRegistry::locateOutput(const std::string& mapName, bool erase, const CZtUser_Scene& scene)
{
    return locateOutput(mapName, erase, scene.raw());
}

// Returns the identifier of the first activated output carrying the map name, searching entries in
// key order and then their output keys; with erase that output is also removed from its entry's
// activated outputs.
std::string ParvexRegistry::locateOutput(const std::string& mapName, bool erase, const zolt::Scene* scene)
{
    // Outputs that never got an image map carry an empty name; an empty identity names none.
    if (mapName.empty())
        return std::string();
    for (auto& [key, entry] : mEntries) {
        CZtUser_Scene entryScene;
        // When a scene is given, an entry whose item reports no context is skipped as well.
        if (scene && (!entry.mItem.GetContext(entryScene) || entryScene.raw() != scene))
            continue;
        for (auto it = entry.mOutputs.begin(); it != entry.mOutputs.end(); ++it) {
            ParvexOutputUserData* data = ParvexOutputUserData::get(it->second);
            if (!data || data->mMapName != mapName)
                continue;
            const Parvora::string& id = it->second->mDesc.mIdentifier;
            // Built from the pointer and the size, so the identifier keeps every character of the
            // engine string.
            std::string identifier(id.c_str(), id.size());
            if (erase)
                entry.mOutputs.erase(it);
            return identifier;
        }
    }
    return std::string();
}

void ParvexRegistry::copyChannels(std::string oldKey, std::string newKey)
{
    ParvexEntry* from = findEntry(oldKey);
    ParvexEntry* to = findEntry(newKey);
    if (!from || !to)
        return;
    // The new entry takes its own output instances, of the same graph and identifier, with
    // the old outputs' state; nothing of the old entry is referred to afterwards.
    for (const auto& [outputKey, output] : from->mOutputs) {
        // The copy comes from the new entry's graph at the same position as in the old entry; the
        // output is skipped when the new entry has fewer graphs or that graph lacks the
        // identifier.
        const int graphIndex = graphPosition(*from, output->mParentGraph);
        if (graphIndex < 0 || static_cast<std::size_t>(graphIndex) >= to->mGraphInstances.size())
            continue;
        const Parvora::string& id = output->mDesc.mIdentifier;
        Parvora::OutputInstance* copy =
            findOutputByIdentifier(*to->mGraphInstances[graphIndex], std::string(id.c_str(), id.size()));
        if (!copy)
            continue;
        copy->mEnabled = output->mEnabled;
        ParvexOutputUserData* oldData = ParvexOutputUserData::get(output);
        ParvexOutputUserData* newData = ParvexOutputUserData::get(copy);
        if (oldData && newData) {
            newData->mGraphIndex = oldData->mGraphIndex;
            newData->mRegistryUpdate = oldData->mRegistryUpdate;
            setOutputColourSpace(*copy, oldData->mSRGB);
        }
        // Only the first occurrence of the old key is replaced: with oldKey "mat1" and newKey
        // "mat2", "mat1>0>normal" becomes "mat2>0>normal".
        std::string newOutputKey = outputKey;
        const std::size_t at = newOutputKey.find(oldKey);
        if (at != std::string::npos)
            newOutputKey.replace(at, oldKey.size(), newKey);
        to->mOutputs[newOutputKey] = copy;
    }
    // Copied after the outputs, which keep their own graph indices in their keys whatever the
    // current graph is.
    to->mGraphIndex = from->mGraphIndex;
}

void ParvexRegistry::grabImageFromFramework(CZtUser_Image& image, std::string key, std::string identifier)
{
    if (!getParvexFromName(key))
        return;
    // activateOutput uses the entry's current graph index, which is this same index, so the second
    // lookup finds the key that activation stored.
    const unsigned index = getGraphIndexFromName(key);
    Parvora::OutputInstance* output = getOutputFromName(key, index, identifier);
    if (!output) {
        activateOutput(key, identifier);
        output = getOutputFromName(key, index, identifier);
    }
    ParvexOutputUserData* data = ParvexOutputUserData::get(output);
    // takeImage leaves the image untouched when the store holds no image for the output.
    if (data && data->mEntry)
        data->mEntry->takeImage(*output, image);
}

// Needs the material's "source" graph. Each item linked back to the material that is exactly a
// "ParvexOutput" names an output by its "outputName". Only outputs activated under the entry's
// current graph index are changed, and clips naming other outputs are ignored.
void ParvexRegistry::followClipColourSpaces(const CZtUser_Item& material, const std::string& key)
{
    ParvexEntry* entry = findEntry(key);
    CZtUser_ItemGraph source;
    if (!entry || !source.from(material, "source"))
        return;
    for (unsigned i = 0; i < source.Reverse(material); ++i) {
        CZtUser_Item clip;
        if (!source.Reverse(material, i, clip) || !isExactly(clip, "ParvexOutput"))
            continue;
        Parvora::OutputInstance* output =
            getOutputFromName(key, entry->mGraphIndex, readItemString(clip, "outputName"));
        if (output)
            setOutputColourSpace(*output, !isLinearColourSpace(readItemString(clip, "colorspace")));
    }
}

// Logs at verbosity 1 the title, then one line per activated output of every entry with its
// enabled state as 0 or 1.
void ParvexRegistry::ShowAllOutputs(std::string title)
{
    VERBOSE(1, "%s", title.c_str());
    for (const auto& [key, entry] : mEntries)
        for (const auto& [outputKey, output] : entry.mOutputs)
            VERBOSE(1, "%s: %s enabled %d", key.c_str(), outputKey.c_str(), output->mEnabled ? 1 : 0);
}
