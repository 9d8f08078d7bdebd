#include "states.h"

#include "linkgraphs.h"
#include "newobject.h"

#include <algorithm>

namespace Parvora
{
namespace Details
{

States::States(std::mutex& guard) : mGuard(guard) {}

States::~States()
{
    clear();
}

GraphState& States::operator[](GraphInstance& instance)
{
    auto found = mInstances.find(instance.mInstanceUid);
    if (found != mInstances.end())
        return *found->second.graphState;
    shared_ptr<GraphState> state(newObject<GraphState>(instance));
    mInstances.emplace(instance.mInstanceUid, Instance{state, &instance});
    instance.plugState(this);
    return *state;
}

GraphInstance* States::getInstanceFromUid(std::uint32_t uid) const
{
    auto found = mInstances.find(uid);
    return found == mInstances.end() ? nullptr : found->second.graphInstance;
}

void States::notifyDeleted(std::uint32_t uid)
{
    shared_ptr<GraphState> state;
    {
        std::lock_guard<std::mutex> lock(mGuard);
        auto found = mInstances.find(uid);
        if (found == mInstances.end() || found->second.graphInstance == nullptr)
            return;
        found->second.graphInstance = nullptr;
        state = found->second.graphState;
    }
    // Not under the guard: a running callback may take it. Waits for a callback in progress;
    // later ones are withheld.
    std::lock_guard<std::recursive_mutex> lock(state->mCallbackMutex);
    state->mInstanceGone = true;
}

void States::purge()
{
    for (auto entry = mInstances.begin(); entry != mInstances.end();)
    {
        if (entry->second.graphInstance == nullptr)
            entry = mInstances.erase(entry);
        else
            ++entry;
    }
}

void States::clear()
{
    for (auto& entry : mInstances)
        if (entry.second.graphInstance != nullptr)
            entry.second.graphInstance->unplugState(this);
    mInstances.clear();
}

void States::fill(LinkGraphs& graphs) const
{
    graphs.mGraphs.reserve(graphs.mGraphs.size() + mInstances.size());
    for (const auto& entry : mInstances)
        graphs.mGraphs.push_back(entry.second.graphState);
    std::sort(graphs.mGraphs.begin(), graphs.mGraphs.end(), LinkGraphs::OrderPredicate());
    // A graph state is listed once, however many entries share it.
    auto sameUid = [](const shared_ptr<GraphState>& a, const shared_ptr<GraphState>& b) { return a->mUid == b->mUid; };
    graphs.mGraphs.erase(std::unique(graphs.mGraphs.begin(), graphs.mGraphs.end(), sameUid), graphs.mGraphs.end());
}

void States::releaseRenderResults(std::uint32_t engineUid)
{
    for (auto& entry : mInstances)
        if (entry.second.graphInstance != nullptr)
            for (const OutputInstancePtr& output : entry.second.graphInstance->getOutputs())
                output->releaseTokensOwnedByEngine(engineUid);
}

} // namespace Details
} // namespace Parvora
