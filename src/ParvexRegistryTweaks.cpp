// The registry's tweak operations: create, find, sync, reset and apply an entry's tweaks.

#include "ParvexRegistry.h"
#include "zolt/sdk/CZtUser_ChannelRead.h"
#include "zolt/sdk/CZtUser_SelectionService.h"

// Looks up the input in the entry's current graph by identifier, makes a tweak for it and stores
// it under the button index, replacing whatever that slot held. Returns the tweak's channel
// creation command. Returns an empty string when the entry, current graph, input or tweak kind is
// missing.
std::string ParvexRegistry::createTweakLink(CZtUser_Item item, std::string key, std::string identifier)
{
    ParvexEntry* entry = findEntry(key);
    Parvora::GraphInstance* graph = entry ? entry->getCurrentParvex() : nullptr;
    Parvora::InputInstanceBase* input = graph ? findInputByIdentifier(*graph, identifier) : nullptr;
    if (!input)
        return std::string();
    std::unique_ptr<TweakBase> tweak(TweakFactory::create(item, input, true));
    if (!tweak)
        return std::string();
    // The raw pointer is taken before the move, so the command can still be built once the map
    // owns the tweak.
    TweakBase* made = tweak.get();
    entry->mTweaks[getButtonIndex(key, entry->mGraphIndex, identifier)] = std::move(tweak);
    // For an item that fails test() the tweak stays stored and only the command is skipped.
    return item.test() ? made->channelCommand(item.GetIdentity()) : std::string();
}

TweakBase* ParvexRegistry::getTweak(std::string key, std::string identifier)
{
    ParvexEntry* entry = findEntry(key);
    if (!entry)
        return nullptr;
    // The slot depends on the entry's graph index as well as the key and identifier, so the same
    // identifier under another graph index is a different slot.
    auto it = entry->mTweaks.find(getButtonIndex(key, entry->mGraphIndex, identifier));
    return it == entry->mTweaks.end() ? nullptr : it->second.get();
}

std::vector<TweakBase*> ParvexRegistry::getTweaksFromParvex(std::string key)
{
    std::vector<TweakBase*> tweaks;
    if (ParvexEntry* entry = findEntry(key))
        for (const auto& stored : entry->mTweaks)
            tweaks.push_back(stored.second.get());
    return tweaks;
}

// Keeps only tweaks whose input's parent graph is the current graph, compared by address. Tweaks
// without an input are dropped. The result is empty when the entry or its current graph is
// missing.
std::vector<TweakBase*> ParvexRegistry::currentGraphTweaks(const std::string& key)
{
    std::vector<TweakBase*> tweaks;
    ParvexEntry* entry = findEntry(key);
    Parvora::GraphInstance* graph = entry ? entry->getCurrentParvex() : nullptr;
    if (!graph)
        return tweaks;
    for (TweakBase* tweak : getTweaksFromParvex(key))
        if (tweak->inputInst() && &tweak->inputInst()->mParentGraph == graph)
            tweaks.push_back(tweak);
    return tweaks;
}

// Returns -1 when the entry, current graph, input of that identifier or stored tweak is missing,
// and 0 once the input's value is written to its channels.
int ParvexRegistry::syncTweak(std::string key, std::string identifier)
{
    ParvexEntry* entry = findEntry(key);
    Parvora::GraphInstance* graph = entry ? entry->getCurrentParvex() : nullptr;
    if (!graph || !findInputByIdentifier(*graph, identifier))
        return -1;
    TweakBase* tweak = getTweak(key, identifier);
    if (!tweak)
        return -1;
    tweak->sync();
    return 0;
}

int ParvexRegistry::syncTweaks(std::string key)
{
    // Only the current graph's tweaks: the tweaks of other graphs share channels with
    // them (such as the output size) and would overwrite them with stale values.
    for (TweakBase* tweak : currentGraphTweaks(key))
        tweak->sync();
    return 0;
}

int ParvexRegistry::resetTweaks(std::string key)
{
    for (TweakBase* tweak : currentGraphTweaks(key)) {
        // reset writes no channel, so the sync that follows is what makes the channels show the
        // defaults.
        tweak->reset();
        tweak->sync();
    }
    return 0;
}

bool ParvexRegistry::applyTweaks(CZtUser_Item item, std::string key)
{
    CZtUser_SelectionService selection;
    // Applies at the selection service's current time.
    return applyTweaks(item, key, selection.GetTime());
}

bool ParvexRegistry::applyTweaks(CZtUser_Item item, std::string key, double time)
{
    CZtUser_ChannelRead reader;
    // Returns false, with no tweak touched, when no reader can be made for the item at that time.
    if (!reader.from(item, time))
        return false;
    bool changed = false;
    for (TweakBase* tweak : getTweaksFromParvex(key))
        changed = tweak->applyValues(time, reader) || changed;
    return changed;
}

int ParvexRegistry::addInputImage(CZtUser_Item, std::string, std::string)
{
    // Takes no action and always reports 0.
    return 0;
}
