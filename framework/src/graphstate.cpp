#include "graphstate.h"

#include <parvex/framework/graphinstance.h>
#include <parvex/framework/packagedesc.h>

#include "deltastate.h"
#include "newobject.h"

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

} // namespace

void GraphState::apply(const DeltaState& delta)
{
    for (const DeltaState::Item<InputState>& item : delta.mInputs)
    {
        if ((item.modified.typeFlags & InputState::NoPushFlag) != 0)
            continue;
        InputState& state = mInputs.at(item.index);
        if (state.type() == InputType_Image)
            applyIndexed(state, item.modified, mImages, delta.mImages);
        else if (state.type() == InputType_String)
            applyIndexed(state, item.modified, mStrings, delta.mStrings);
        else
            std::memcpy(state.value, item.modified.value, sizeof(state.value));
    }
    for (const DeltaState::Item<OutputState>& item : delta.mOutputs)
        mOutputs.at(item.index) = item.modified;
}

} // namespace Details
} // namespace Parvora
