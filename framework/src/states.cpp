#include "states.h"

#include "linkgraphs.h"
#include "newobject.h"

#include <algorithm>

namespace Parvora
{
namespace Details
{

// What a graph instance holds of the table: it reaches the table while the table lives, and
// nothing once the table has cut it. Its own mutex orders the two: a table that cuts it waits for a
// destruction that is telling the table.
class States::Link final : public GraphInstanceObserver
{
public:
    explicit Link(States& states) : mStates(&states) {}

    // Any thread.
    void notifyDeleted(std::uint32_t uid) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mStates != nullptr)
            mStates->markDeleted(uid);
    }

    // The table goes: the instances it still holds give back their share of the link. An instance
    // being destroyed meanwhile waits for the link's mutex, then finds the link cut.
    void cut()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        {
            std::lock_guard<std::mutex> guard(mStates->mGuard);
            mStates->unplugLiveInstances();
        }
        mStates = nullptr;
    }

private:
    std::mutex mMutex;
    States* mStates;
};

States::States(std::mutex& guard) : mGuard(guard), mLink(newObject<Link>(*this)) {}

States::~States()
{
    mLink->cut();
}

GraphState& States::operator[](GraphInstance& instance)
{
    auto found = mInstances.find(instance.mInstanceUid);
    if (found != mInstances.end())
        return *found->second.graphState;
    shared_ptr<GraphState> state(newObject<GraphState>(instance));
    instance.plugState(mLink);
    mInstances.emplace(instance.mInstanceUid, Instance{state, &instance});
    return *state;
}

GraphInstance* States::getInstanceFromUid(std::uint32_t uid) const
{
    auto found = mInstances.find(uid);
    return found == mInstances.end() ? nullptr : found->second.graphInstance;
}

void States::markDeleted(std::uint32_t uid)
{
    std::lock_guard<std::mutex> lock(mGuard);
    auto found = mInstances.find(uid);
    if (found != mInstances.end())
        found->second.graphInstance = nullptr;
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

void States::unplugLiveInstances()
{
    // An unmarked entry's instance lives: its destruction would first mark the entry, under the guard.
    for (const auto& entry : mInstances)
        if (entry.second.graphInstance != nullptr)
            entry.second.graphInstance->unplugState(mLink.get());
}

void States::clear()
{
    unplugLiveInstances();
    mInstances.clear();
}

void States::clearExcept(map<std::uint32_t, GraphState*>& kept)
{
    for (auto entry = mInstances.begin(); entry != mInstances.end();)
    {
        GraphInstance* instance = entry->second.graphInstance;
        auto keep = kept.find(entry->first);
        if (instance != nullptr && keep != kept.end())
        {
            entry->second.graphState = shared_ptr<GraphState>(newObject<GraphState>(*instance));
            keep->second = entry->second.graphState.get();
            ++entry;
            continue;
        }
        if (instance != nullptr)
            instance->unplugState(mLink.get());
        entry = mInstances.erase(entry);
    }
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
