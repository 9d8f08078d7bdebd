#include "graphstate.h"

#include <parvex/framework/graphinstance.h>
#include <parvex/framework/packagedesc.h>

#include "deltastate.h"
#include "newobject.h"

#include <algorithm>
#include <cstring>

namespace Parvora
{
namespace Details
{

std::atomic<std::uint32_t> gGraphInstanceUid{0};

GraphState::GraphState(GraphInstance& instance)
    : mUid((++gGraphInstanceUid) | 0x80000000u), mBinary(newObject<GraphBinary>(instance))
{
    if (instance.mDesc->mParent != nullptr)
        mLinkData = instance.mDesc->mParent->mLinkData;
    mInputs.reserve(instance.getInputs().size());
    for (const InputInstancePtr& input : instance.getInputs())
    {
        InputState state;
        state.typeFlags = std::uint32_t(input->getDesc().mType) & 0xFFu;
        state.initValue(input->getDesc());
        mInputs.push_back(state);
    }
    mOutputs.resize(instance.getOutputs().size());
    mStaleOutputs.assign(mOutputs.size(), false);
    // Before any push the engine holds the descriptions' values, as the mirror does.
    mEngine.mInputs = mInputs;
    mEngine.mOutputs = mOutputs;
    // A push compares numbers and output formats with the mirror, but finds a text or an image
    // changed by the instance's modified flag, which an earlier state of the instance (before an
    // engine switch, in another renderer) may have taken already: the first push carries them.
    mStaleInputs.assign(mInputs.size(), false);
    // An input holds one slot of its table at most, and a value replaces the slot of the one
    // before: with room for every input, recording a value never allocates.
    std::size_t images = 0;
    std::size_t strings = 0;
    for (std::size_t i = 0; i < mInputs.size(); ++i)
    {
        const int type = mInputs[i].type();
        images += type == InputType_Image ? 1 : 0;
        strings += type == InputType_String ? 1 : 0;
        mStaleInputs[i] = mInputs[i].isIndexed();
    }
    mEngine.mImages.mItems.reserve(images);
    mEngine.mStrings.mItems.reserve(strings);
}

namespace
{

template <class T>
void applyIndexed(InputState& state, const InputState& modified, Utils::SparseVectorPtr<T>& table,
                  const vector<shared_ptr<T>>& deltaTable)
{
    if (state.index() != InputState::invalidIndex)
        table.free(state.index());
    if (modified.index() != InputState::invalidIndex)
        state.setIndex(table.push(deltaTable.at(modified.index())));
    else
        state.setIndex(InputState::invalidIndex);
}

// The input states, tables and output states of a mirror or of the engine's values, made equal
// to the delta's modified states. With taken, only the inputs it flags (one flag per input item)
// and no output.
void applyDelta(const DeltaState& delta, vector<InputState>& inputs, Utils::SparseVectorPtr<InputImage>& images,
                Utils::SparseVectorPtr<StringValue>& strings, vector<OutputState>& outputs,
                const vector<std::uint8_t>* taken = nullptr)
{
    for (std::size_t k = 0; k < delta.mInputs.size(); ++k)
    {
        const DeltaState::Item<InputState>& item = delta.mInputs[k];
        if ((item.modified.typeFlags & InputState::NoPushFlag) != 0)
            continue;
        if (taken != nullptr && (k >= taken->size() || (*taken)[k] == 0))
            continue;
        InputState& state = inputs.at(item.index);
        if (state.type() == InputType_Image)
            applyIndexed(state, item.modified, images, delta.mImages);
        else if (state.type() == InputType_String)
            applyIndexed(state, item.modified, strings, delta.mStrings);
        else
            std::memcpy(state.value, item.modified.value, sizeof(state.value));
    }
    if (taken != nullptr)
        return;
    for (const DeltaState::Item<OutputState>& item : delta.mOutputs)
        outputs.at(item.index) = item.modified;
}

// Input state i of one side takes the value of the other side's input state i.
template <class T>
void copyIndexed(InputState& state, const InputState& source, Utils::SparseVectorPtr<T>& table,
                 const Utils::SparseVectorPtr<T>& sourceTable)
{
    // The source's value is taken first: both sides may share the pointer.
    const shared_ptr<T> value =
        source.index() != InputState::invalidIndex ? sourceTable.at(source.index()) : shared_ptr<T>();
    if (state.index() != InputState::invalidIndex)
        table.free(state.index());
    state.setIndex(value ? table.push(value) : InputState::invalidIndex);
}

// An input state of a mirror, of the engine's values or of another delta, re-pointed at its image
// or text appended to the delta's tables.
template <class Images, class Strings>
InputState adopt(const InputState& state, const Images& images, const Strings& strings, DeltaState& delta)
{
    InputState adopted = state;
    if (!state.isIndexed() || state.index() == InputState::invalidIndex)
        return adopted;
    if (state.type() == InputType_Image)
    {
        adopted.setIndex(delta.mImages.size());
        delta.mImages.push_back(images.at(state.index()));
    }
    else
    {
        adopted.setIndex(delta.mStrings.size());
        delta.mStrings.push_back(strings.at(state.index()));
    }
    return adopted;
}

// The delta's item of that index, or the place where it belongs (items ascend by index).
template <class Items>
auto findItem(Items& items, std::size_t index)
{
    return std::lower_bound(items.begin(), items.end(), index,
                            [](const auto& item, std::size_t i) { return item.index < i; });
}

// The delta's item of that index, or null.
template <class State>
const DeltaState::Item<State>* itemOf(const vector<DeltaState::Item<State>>& items, std::size_t index)
{
    auto found = findItem(items, index);
    return found != items.end() && found->index == index ? &*found : nullptr;
}

} // namespace

void GraphState::Values::apply(const DeltaState& delta)
{
    applyDelta(delta, mInputs, mImages, mStrings, mOutputs);
}

void GraphState::apply(const DeltaState& delta)
{
    applyDelta(delta, mInputs, mImages, mStrings, mOutputs);
    for (const DeltaState::Item<InputState>& item : delta.mInputs)
        if ((item.modified.typeFlags & InputState::NoPushFlag) == 0)
            mStaleInputs.at(item.index) = false;
    for (const DeltaState::Item<OutputState>& item : delta.mOutputs)
        mStaleOutputs.at(item.index) = false;
}

void GraphState::applyToEngine(const DeltaState& delta)
{
    mEngine.apply(delta);
}

void GraphState::applyTakenToEngine(const DeltaState& delta, const vector<std::uint8_t>& taken)
{
    applyDelta(delta, mEngine.mInputs, mEngine.mImages, mEngine.mStrings, mEngine.mOutputs, &taken);
}

void GraphState::takeBack(const DeltaState& delta)
{
    for (const DeltaState::Item<InputState>& item : delta.mInputs)
    {
        const std::size_t i = item.index;
        InputState& state = mInputs.at(i);
        const InputState& held = mEngine.mInputs.at(i);
        if (state.type() == InputType_Image)
            copyIndexed(state, held, mImages, mEngine.mImages);
        else if (state.type() == InputType_String)
            copyIndexed(state, held, mStrings, mEngine.mStrings);
        else
            std::memcpy(state.value, held.value, sizeof(state.value));
        mStaleInputs.at(i) = true;
    }
    for (const DeltaState::Item<OutputState>& item : delta.mOutputs)
    {
        mOutputs.at(item.index) = mEngine.mOutputs.at(item.index);
        mStaleOutputs.at(item.index) = true;
    }
}

void GraphState::settleAbandonedPush(std::uint64_t lastBuiltOn)
{
    std::uint32_t count = mAbandonedPushes.load();
    while (count > 0 && !mAbandonedPushes.compare_exchange_weak(count, count - 1))
    {
    }
    mBuiltOnAbandonedUpTo = std::max(mBuiltOnAbandonedUpTo, lastBuiltOn);
}

void GraphState::handOver(const DeltaState& failed, const vector<DeltaState*>& pushes) const
{
    DeltaState& first = *pushes.front();
    for (const DeltaState::Item<InputState>& item : failed.mInputs)
    {
        const std::size_t i = item.index;
        const InputState held = adopt(mEngine.mInputs.at(i), mEngine.mImages, mEngine.mStrings, first);
        auto found = findItem(first.mInputs, i);
        if (found != first.mInputs.end() && found->index == i)
        {
            found->previous = held;
            continue;
        }
        // The first push left the value alone: it is the previous value of the next push that
        // changes it, or else the mirror's.
        const DeltaState::Item<InputState>* later = nullptr;
        const DeltaState* laterDelta = nullptr;
        for (std::size_t k = 1; k < pushes.size() && later == nullptr; ++k)
        {
            later = itemOf(pushes[k]->mInputs, i);
            laterDelta = pushes[k];
        }
        DeltaState::Item<InputState> carried;
        carried.index = i;
        carried.previous = held;
        carried.modified = later != nullptr
                               ? adopt(later->previous, laterDelta->mImages, laterDelta->mStrings, first)
                               : adopt(mInputs.at(i), mImages, mStrings, first);
        carried.modified.typeFlags = item.modified.typeFlags;
        first.mInputs.insert(findItem(first.mInputs, i), carried);
    }
    for (const DeltaState::Item<OutputState>& item : failed.mOutputs)
    {
        const std::size_t j = item.index;
        auto found = findItem(first.mOutputs, j);
        if (found != first.mOutputs.end() && found->index == j)
        {
            found->previous = mEngine.mOutputs.at(j);
            continue;
        }
        const DeltaState::Item<OutputState>* later = nullptr;
        for (std::size_t k = 1; k < pushes.size() && later == nullptr; ++k)
            later = itemOf(pushes[k]->mOutputs, j);
        const OutputState& before = later != nullptr ? later->previous : mOutputs.at(j);
        first.mOutputs.insert(found, DeltaState::Item<OutputState>{j, mEngine.mOutputs.at(j), before});
    }
}

} // namespace Details
} // namespace Parvora
