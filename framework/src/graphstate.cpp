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
    mStaleInputs.assign(mInputs.size(), false);
    mStaleOutputs.assign(mOutputs.size(), false);
    // Before any push the engine holds the descriptions' values, as the mirror does.
    mEngine.mInputs = mInputs;
    mEngine.mOutputs = mOutputs;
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
// to the delta's modified states.
void applyDelta(const DeltaState& delta, vector<InputState>& inputs, Utils::SparseVectorPtr<InputImage>& images,
                Utils::SparseVectorPtr<StringValue>& strings, vector<OutputState>& outputs)
{
    for (const DeltaState::Item<InputState>& item : delta.mInputs)
    {
        if ((item.modified.typeFlags & InputState::NoPushFlag) != 0)
            continue;
        InputState& state = inputs.at(item.index);
        if (state.type() == InputType_Image)
            applyIndexed(state, item.modified, images, delta.mImages);
        else if (state.type() == InputType_String)
            applyIndexed(state, item.modified, strings, delta.mStrings);
        else
            std::memcpy(state.value, item.modified.value, sizeof(state.value));
    }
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
    // The engine took another value of these inputs: it no longer holds a taken-back image.
    // Only erases: the render thread allocates nothing here.
    for (const DeltaState::Item<InputState>& item : delta.mInputs)
    {
        if ((item.modified.typeFlags & InputState::NoPushFlag) != 0)
            continue;
        mPossiblyHeld.erase(std::remove_if(mPossiblyHeld.begin(), mPossiblyHeld.end(),
                                           [&](const auto& held) { return held.first == item.index; }),
                            mPossiblyHeld.end());
    }
}

void GraphState::takeBack(const DeltaState& delta, bool reachedEngine)
{
    for (const DeltaState::Item<InputState>& item : delta.mInputs)
    {
        const std::size_t i = item.index;
        InputState& state = mInputs.at(i);
        const InputState& held = mEngine.mInputs.at(i);
        if (reachedEngine && item.modified.type() == InputType_Image &&
            item.modified.index() != InputState::invalidIndex)
            mPossiblyHeld.emplace_back(i, delta.mImages.at(item.modified.index()));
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

} // namespace Details
} // namespace Parvora
