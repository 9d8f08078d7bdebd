#include <parvex/framework/graphinstance.h>
#include <parvex/framework/packagedesc.h>

#include "newobject.h"

#include <algorithm>

namespace Parvora
{

namespace Details
{
std::uint32_t gInstanceUid = 0;
}

GraphInstance::GraphInstance(const GraphDesc& desc)
    : mDesc(&desc), mInstanceUid((++Details::gInstanceUid) | 0x80000000u)
{
    mOutputs.reserve(desc.mOutputs.size());
    for (const OutputDesc& output : desc.mOutputs)
        mOutputs.emplace_back(Details::newObject<OutputInstance>(output, *this));
    mInputs.reserve(desc.mInputs.size());
    for (const InputDescPtr& input : desc.mInputs)
        mInputs.push_back(input->instantiate(*this));
    // Counted last, so that a construction that fails leaves the package's count alone.
    if (desc.mParent != nullptr)
        ++desc.mParent->mInstancesCount;
}

GraphInstance::~GraphInstance()
{
    if (mDesc->mParent != nullptr)
        --mDesc->mParent->mInstancesCount;
    // Told without the lock: a set may unplug itself while it is told, or be unplugging the
    // instance on another thread (it then waits for the set's own lock, and finds nothing).
    vector<shared_ptr<Details::GraphInstanceObserver>> states;
    {
        std::lock_guard<std::mutex> lock(mStatesMutex);
        states.swap(mStates);
    }
    for (const shared_ptr<Details::GraphInstanceObserver>& set : states)
        set->notifyDeleted(mInstanceUid);
    mOutputs.clear();
    mInputs.clear();
}

OutputInstance* GraphInstance::findOutput(std::uint32_t uid) const
{
    const std::size_t position = mDesc->findOutput(uid);
    if (position >= mDesc->mOutputsByUid.size() || position >= mOutputs.size())
        return nullptr;
    return mOutputs[position].get();
}

InputInstanceBase* GraphInstance::findInput(std::uint32_t uid) const
{
    const std::size_t position = mDesc->findInput(uid);
    if (position >= mDesc->mInputsByUid.size() || position >= mInputs.size())
        return nullptr;
    return mInputs[position].get();
}

void GraphInstance::plugState(const shared_ptr<Details::GraphInstanceObserver>& states)
{
    std::lock_guard<std::mutex> lock(mStatesMutex);
    if (std::find(mStates.begin(), mStates.end(), states) == mStates.end())
        mStates.push_back(states);
}

void GraphInstance::unplugState(const Details::GraphInstanceObserver* states)
{
    std::lock_guard<std::mutex> lock(mStatesMutex);
    auto found = std::find_if(mStates.begin(), mStates.end(),
                              [states](const shared_ptr<Details::GraphInstanceObserver>& set) { return set.get() == states; });
    if (found != mStates.end())
        mStates.erase(found);
}

void instantiate(vector<shared_ptr<GraphInstance>>& instances, const PackageDesc& package)
{
    for (const GraphDesc& graph : package.getGraphs())
    {
        shared_ptr<GraphInstance> instance(Details::newObject<GraphInstance>(graph));
        instances.push_back(std::move(instance));
    }
}

} // namespace Parvora
