/*
 * Keeps a material item's output clips and "output_ID" state channels in step with the registry.
 * Most routines read the entry key from "pvxName", walk the registry's stored outputs for it, and
 * find each output's clip with findOutputClip. Where the state channel and the clip disagree, or
 * on removal, the channel is written 0 before the clip leaves the item's own scene. setOutputs
 * works differently: it issues one "parvex.activate" host command per enabled output of a graph.
 */
#include "zolt/ZoltOutputSync.h"

#include <vector>

#include "ParvexRegistry.h"
#include "zolt/ZoltOutputHelpers.h"
#include "zolt/ZoltSceneHelpers.h"

namespace {

std::string stateChannel(const std::string& identifier)
{
    // For the identifier "albedo" the channel is "output_albedo".
    return "output_" + identifier;
}

void writeState(const CZtUser_Item& material, const std::string& identifier, int value)
{
    CZtUser_ChannelWrite write;
    // Nothing is written when the write cannot be bound to the item at time 0.0.
    if (write.from(material, 0.0))
        write.Set(material, stateChannel(identifier).c_str(), value);
}

void removeItem(CZtUser_Item& item)
{
    CZtUser_Scene scene;
    // The clip is removed from the scene it belongs to, not from the selected scene; an item
    // without a context stays.
    if (item.GetContext(scene))
        scene.RemItem(item);
}

std::string identifierOf(const Parvora::OutputInstance* output)
{
    const Parvora::string& id = output->mDesc.mIdentifier;
    // Built from pointer and size, so the copy keeps the identifier's stored length; output must
    // not be null.
    return std::string(id.c_str(), id.size());
}

} // namespace

void synchroniseOutput(CZtUser_Item material, std::string identifier)
{
    CZtUser_ChannelRead read;
    // A channel that cannot be read counts as 0, the cleared state.
    const int state = read.from(material) ? read.IValue(material, stateChannel(identifier)) : 0;
    const CZtUser_Scene scene = currentSceneOrThrow();
    CZtUser_Item clip;
    const bool found = findOutputClip(scene, material, identifier, clip);
    // State 1 with a clip, or 0 without, is consistent. Any other pairing ends as 0: state 1
    // without a clip only has its channel cleared, while state 0 or 2 with a clip also loses the
    // clip.
    if (state == (found ? 1 : 0))
        return;
    writeState(material, identifier, 0);
    if (found)
        removeItem(clip);
}

void synchroniseAllOutputs(CZtUser_Item material)
{
    const std::string key = readItemString(material, "pvxName");
    for (const auto& stored : ParvexRegistry::getInstance()->getOutputsFromParvex(key))
        synchroniseOutput(material, identifierOf(stored.second));
}

void removeSceneOutput(CZtUser_Item material, const std::string& identifier)
{
    const CZtUser_Scene scene = currentSceneOrThrow();
    CZtUser_Item clip;
    if (!findOutputClip(scene, material, identifier, clip))
        return;
    writeState(material, identifier, 0);
    removeItem(clip);
}

void removeAllSceneOutputs(CZtUser_Item material)
{
    const std::string key = readItemString(material, "pvxName");
    for (const auto& stored : ParvexRegistry::getInstance()->getOutputsFromParvex(key))
        removeSceneOutput(material, identifierOf(stored.second));
}

void switchOffVanishedOutputs(CZtUser_Item material)
{
    const std::string key = readItemString(material, "pvxName");
    const Parvora::GraphInstance* graph = ParvexRegistry::getInstance()->getParvexFromName(key);
    CZtUser_Scene scene;
    CZtUser_ItemGraph source;
    if (!graph || !material.GetContext(scene) || !source.from(material, "source"))
        return;
    // Identifiers are gathered first and removed afterwards, so removals cannot shift the
    // reverse-link positions still being walked.
    std::vector<std::string> vanished;
    for (unsigned i = 0; i < source.Reverse(material); ++i) {
        CZtUser_Item clip;
        if (!source.Reverse(material, i, clip) || !isExactly(clip, "ParvexOutput"))
            continue;
        const std::string identifier = readItemString(clip, "outputName");
        bool inGraph = false;
        for (const auto& output : graph->getOutputs())
            inGraph = inGraph || identifierOf(output.get()) == identifier;
        // Clips with no "outputName" are left alone.
        if (!identifier.empty() && !inGraph)
            vanished.push_back(identifier);
    }
    for (const std::string& identifier : vanished) {
        CZtUser_Item clip;
        if (!findOutputClip(scene, material, identifier, clip))
            continue;
        writeState(material, identifier, 0);
        removeItem(clip);
    }
}

void setOutputs(std::string identity, std::string key, unsigned int graphIndex, std::string state, bool keep)
{
    ParvexRegistry* registry = ParvexRegistry::getInstance();
    for (const auto& stored : registry->getOutputsFromParvex(key)) {
        const Parvora::OutputInstance* output = stored.second;
        const ParvexOutputUserData* data = ParvexOutputUserData::get(output);
        // Skips disabled outputs, outputs without user data and outputs of another graph.
        if (!output->mEnabled || !data || data->mGraphIndex != static_cast<int>(graphIndex))
            continue;
        const std::string identifier = identifierOf(output);
        // The button index is derived from key, graph index and identifier, and picks the output's
        // toggle.
        if (!keep)
            registry->turnOffRegistryUpdate(key, getButtonIndex(key, graphIndex, identifier));
        // Each argument is quoted, so identities and states containing spaces stay single
        // arguments.
        runHostCommand("parvex.activate " + zt::Quote(identity) + " " + zt::Quote(identifier) + " " + zt::Quote(state));
    }
}
