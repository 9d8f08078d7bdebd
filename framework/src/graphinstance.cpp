#include <parvex/framework/graphinstance.h>
#include <parvex/framework/packagedesc.h>

#include "newobject.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace Parvora
{

namespace Details
{
std::atomic<std::uint32_t> gInstanceUid{0};
}

namespace
{

// A share of the core the description's mParent points at; none outside a package.
std::shared_ptr<Details::PackageCore> shareParent(const GraphDesc& desc)
{
    if (desc.mParent == nullptr)
        return nullptr;
    std::shared_ptr<Details::PackageCore> core = desc.mParentCore.lock();
    if (core.get() == desc.mParent)
        return core;
    // An expired watch still owns its control block; one never set owns none.
    const std::weak_ptr<Details::PackageCore> none;
    const bool watched = desc.mParentCore.owner_before(none) || none.owner_before(desc.mParentCore);
    if (watched && !core)
        throw std::invalid_argument("GraphInstance::create: the description's package is gone");
    throw std::invalid_argument(
        "GraphInstance::create: the description's parent was not set by GraphDesc::setParent");
}

} // namespace

shared_ptr<GraphInstance> GraphInstance::create(shared_ptr<const GraphDesc> desc)
{
    if (!desc)
        throw std::invalid_argument("GraphInstance::create: no graph description");
    return shared_ptr<GraphInstance>(Details::newObject<GraphInstance>(Key(), std::move(desc)));
}

GraphInstance::GraphInstance(Key, shared_ptr<const GraphDesc> share)
    : mDescShare(std::move(share)), mCoreShare(shareParent(*mDescShare)), mDesc(mDescShare.get()),
      mInstanceUid((++Details::gInstanceUid) | 0x80000000u)
{
    const GraphDesc& desc = *mDesc;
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
    for (std::size_t i = 0; i < package.getGraphs().size(); ++i)
        instances.push_back(GraphInstance::create(package.shareGraph(i)));
}

} // namespace Parvora
