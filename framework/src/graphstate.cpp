/*
 * Builds and maintains a graph state's mirror of an instance and its record of what the engine
 * holds. The constructor seeds the mirror from the input descriptions and copies it into the
 * engine record. On the caller's thread, update() pulls changed or stale inputs and differing
 * output formats into the mirror, and snapshot() copies it whole for a push. On the render thread,
 * recordTaken() copies one input of a pushed snapshot into the record. Image and text inputs hold
 * an index into a sparse table of shared pointers, so each change frees the old slot and pushes
 * the new pointer.
 */
#include "graphstate.h"

#include <parvex/framework/graphinstance.h>
#include <parvex/framework/packagedesc.h>
#include <parvex/framework/typedvalues.h>

#include "inputimagetoken.h"
#include "newobject.h"

#include <algorithm>
#include <cstring>

namespace Parvora
{
namespace Details
{

std::atomic<std::uint32_t> gGraphInstanceUid{0};

// The top bit is always set: the first state made gets 0x80000001.
GraphState::GraphState(GraphInstance& instance)
    : mUid((++gGraphInstanceUid) | 0x80000000u), mBinary(newObject<GraphBinary>(instance)),
      mInstance(instance.weak_from_this())
{
    // Link data is shared from the package core; a description outside a package leaves it null.
    if (instance.mDesc->mParent != nullptr)
        mLinkData = instance.mDesc->mParent->mLinkData;
    mInputs.reserve(instance.getInputs().size());
    for (const InputInstancePtr& input : instance.getInputs())
    {
        InputState state;
        // Only the low eight bits of the description's type are kept as type flags.
        state.typeFlags = std::uint32_t(input->getDesc().mType) & 0xFFu;
        state.initValue(input->getDesc());
        mInputs.push_back(state);
    }
    mOutputs.resize(instance.getOutputs().size());
    // Before any push the engine holds the descriptions' input values, as the mirror does.
    mEngine.mInputs = mInputs;
    mStaleInputs.assign(mInputs.size(), false);
    mSendFlags.assign(mInputs.size(), 0);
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
        // A non-system input is sent with its type flags plus HintFlag; a system input is sent
        // with its type flags alone.
        mSendFlags[i] = mInputs[i].typeFlags | (instance.getInputs()[i]->getDesc().mIsSystem ? 0u : InputState::HintFlag);
    }
    mEngine.mImages.mItems.reserve(images);
    mEngine.mStrings.mItems.reserve(strings);
}

namespace
{

template <class T>
void applyIndexed(InputState& state, const InputState& modified, Utils::SparseVectorPtr<T>& table,
                  const vector<shared_ptr<T>>& takenTable)
{
    // The old slot is freed before the new pointer is pushed, so the table holds at most one slot
    // per input; modified's index refers to the temporary table filled for this input, not to this
    // table.
    if (state.index() != InputState::invalidIndex)
        table.free(state.index());
    if (modified.index() != InputState::invalidIndex)
        state.setIndex(table.push(takenTable.at(modified.index())));
    else
        state.setIndex(InputState::invalidIndex);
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

// The shared value an image or text input state refers to in its table (null: none).
template <class T>
const T* referenced(const InputState& state, const Utils::SparseVectorPtr<T>& table)
{
    return state.index() != InputState::invalidIndex ? table.at(state.index()).get() : nullptr;
}

} // namespace

bool GraphState::Values::sameInput(const Values& other, std::size_t i) const
{
    const InputState& mine = mInputs.at(i);
    const InputState& theirs = other.mInputs.at(i);
    // Images compare by object, so two distinct images with equal content count as different.
    if (mine.type() == InputType_Image)
        return referenced(mine, mImages) == referenced(theirs, other.mImages);
    if (mine.type() == InputType_String)
    {
        const StringValue* a = referenced(mine, mStrings);
        const StringValue* b = referenced(theirs, other.mStrings);
        // Texts are equal when both are absent, are the same object, or have equal content.
        return a == b || (a != nullptr && b != nullptr && *a == *b);
    }
    // Numbers compare raw bytes, four per component, so three components compare 12 bytes and 0.0
    // differs from -0.0.
    return std::memcmp(mine.value, theirs.value, getComponentsCount(mine.type()) * 4) == 0;
}

void GraphState::Values::copyInput(const Values& other, std::size_t i)
{
    InputState& state = mInputs.at(i);
    const InputState& source = other.mInputs.at(i);
    if (state.type() == InputType_Image)
        copyIndexed(state, source, mImages, other.mImages);
    else if (state.type() == InputType_String)
        copyIndexed(state, source, mStrings, other.mStrings);
    else
        std::memcpy(state.value, source.value, sizeof(state.value));
}

const void* GraphState::Values::engineValue(std::size_t i) const
{
    const InputState& state = mInputs.at(i);
    if (state.type() == InputType_Image)
    {
        const InputImage* image = referenced(state, mImages);
        return image != nullptr && image->getToken() != nullptr ? &image->getToken()->mTextureInput : nullptr;
    }
    if (state.type() == InputType_String)
    {
        const StringValue* text = referenced(state, mStrings);
        // An empty text yields null, just as no text does.
        return text != nullptr && !text->empty() ? text->data() : nullptr;
    }
    return state.value;
}

void GraphState::update(const GraphInstance& instance)
{
    const auto& inputs = instance.getInputs();
    // Bounded by both sizes, so inputs beyond those the state was built with are ignored.
    for (std::size_t i = 0; i < inputs.size() && i < mInputs.size(); ++i)
    {
        InputState& state = mInputs[i];
        // A stale input is taken whatever the instance holds (isModified still runs: it clears the
        // instance's modified flag).
        const bool modified = inputs[i]->isModified(state.value);
        if (!modified && !mStaleInputs[i])
            continue;
        InputState taken;
        taken.typeFlags = state.typeFlags;
        // Temporary tables receive the value fillValue produces; applyIndexed then moves the
        // referenced pointer into the mirror's own table.
        ImageTable images;
        StringTable strings;
        taken.fillValue(inputs[i].get(), images, strings);
        if (state.type() == InputType_Image)
            applyIndexed(state, taken, mImages, images);
        else if (state.type() == InputType_String)
            applyIndexed(state, taken, mStrings, strings);
        else
            std::memcpy(state.value, taken.value, sizeof(state.value));
        mStaleInputs[i] = false;
    }
    const auto& outputs = instance.getOutputs();
    for (std::size_t j = 0; j < outputs.size() && j < mOutputs.size(); ++j)
    {
        const OutputInstance& output = *outputs[j];
        // An output state is refilled only when its override flag or format differs from the
        // instance's.
        if (!mOutputs[j].differsFrom(output.mFormatOverridden, output.mFormatOverride))
            continue;
        OutputState taken;
        taken.fill(output);
        mOutputs[j] = taken;
    }
}

GraphState::Values GraphState::snapshot() const
{
    return Values{mInputs, mImages, mStrings, mOutputs};
}

void GraphState::recordTaken(const Values& pushed, std::size_t i)
{
    // Only input i of the record changes; copyIndexed takes the pushed pointer before freeing the
    // record's old slot, so the record keeps that image alive after the push is dropped.
    mEngine.copyInput(pushed, i);
}

} // namespace Details
} // namespace Parvora
