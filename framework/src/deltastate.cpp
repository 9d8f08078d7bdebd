#include "deltastate.h"

#include <parvex/framework/graphinstance.h>

#include "graphstate.h"

#include <cstring>
#include <utility>

namespace Parvora
{
namespace Details
{
namespace
{

bool isEqual(const InputState& a, const DeltaState& aTables, const InputState& b, const DeltaState& bTables)
{
    if (b.type() == InputType_Image || b.type() == InputType_String)
    {
        const std::size_t ia = a.index();
        const std::size_t ib = b.index();
        if (ia == InputState::invalidIndex || ib == InputState::invalidIndex)
            return ia == ib;
        if (b.type() == InputType_Image)
            return aTables.mImages.at(ia).get() == bTables.mImages.at(ib).get();
        return aTables.mStrings.at(ia).get() == bTables.mStrings.at(ib).get();
    }
    return std::memcmp(a.value, b.value, getComponentsCount(b.type()) * 4) == 0;
}

bool isEqual(const OutputState& a, const OutputState& b)
{
    if (!a.formatOverridden && !b.formatOverridden)
        return true;
    return a.formatOverridden && b.formatOverridden && a.format == b.format;
}

template <class State, class Equal, class Record>
void mergeItems(vector<DeltaState::Item<State>>& mine, const vector<DeltaState::Item<State>>& theirs,
                DeltaState::AppendMode mode, Equal equal, Record record)
{
    vector<DeltaState::Item<State>> result;
    result.reserve(mine.size() + theirs.size());
    std::size_t t = 0;
    for (const DeltaState::Item<State>& o : theirs)
    {
        while (t < mine.size() && mine[t].index < o.index)
            result.push_back(mine[t++]);
        if (t < mine.size() && mine[t].index == o.index)
        {
            DeltaState::Item<State> item = mine[t++];
            if (mode == DeltaState::Override)
            {
                if (equal(item.previous, o.modified))
                    continue;
                item.modified = o.modified;
                record(item.modified);
            }
            else if (mode == DeltaState::Reverse)
            {
                item.previous = o.modified;
                record(item.previous);
            }
            result.push_back(item);
        }
        else
        {
            DeltaState::Item<State> item = o;
            if (mode == DeltaState::Reverse)
                std::swap(item.previous, item.modified);
            record(item.previous);
            record(item.modified);
            result.push_back(item);
        }
    }
    while (t < mine.size())
        result.push_back(mine[t++]);
    mine.swap(result);
}

} // namespace

void DeltaState::fill(const GraphState& state, const GraphInstance& instance)
{
    const auto& inputs = instance.getInputs();
    for (std::size_t i = 0; i < inputs.size() && i < state.mInputs.size(); ++i)
    {
        const InputState& s = state.mInputs[i];
        // A stale input is carried whatever the instance holds (isModified still runs: it
        // clears the instance's modified flag).
        const bool modified = inputs[i]->isModified(s.value);
        if (!modified && !state.mStaleInputs[i])
            continue;
        Item<InputState> item;
        item.index = i;
        item.previous = s;
        if (s.isIndexed() && s.index() != InputState::invalidIndex)
        {
            if (s.type() == InputType_Image)
            {
                item.previous.setIndex(mImages.size());
                mImages.push_back(state.mImages.at(s.index()));
            }
            else
            {
                item.previous.setIndex(mStrings.size());
                mStrings.push_back(state.mStrings.at(s.index()));
            }
        }
        item.modified.typeFlags = s.typeFlags & 0xFFu;
        item.modified.fillValue(inputs[i].get(), mImages, mStrings);
        if (!inputs[i]->mIsSystem)
            item.modified.typeFlags |= InputState::HintFlag;
        mInputs.push_back(item);
    }
    const auto& outputs = instance.getOutputs();
    for (std::size_t j = 0; j < outputs.size() && j < state.mOutputs.size(); ++j)
    {
        const OutputState& o = state.mOutputs[j];
        const OutputInstance& output = *outputs[j];
        if (o.formatOverridden != output.mFormatOverridden ||
            (o.formatOverridden && o.format != output.mFormatOverride))
        {
            Item<OutputState> item;
            item.index = j;
            item.previous = o;
            item.modified.fill(output);
            mOutputs.push_back(item);
        }
    }
}

void DeltaState::record(InputState& state, const DeltaState& other)
{
    if (!state.isIndexed() || state.index() == InputState::invalidIndex)
        return;
    if (state.type() == InputType_Image)
    {
        const shared_ptr<InputImage> image = other.mImages.at(state.index());
        state.setIndex(mImages.size());
        mImages.push_back(image);
    }
    else
    {
        const shared_ptr<StringValue> text = other.mStrings.at(state.index());
        state.setIndex(mStrings.size());
        mStrings.push_back(text);
    }
}

void DeltaState::append(const DeltaState& other, AppendMode mode)
{
    mergeItems(
        mInputs, other.mInputs, mode,
        [&](const InputState& mineState, const InputState& theirs) { return isEqual(mineState, *this, theirs, other); },
        [&](InputState& state) { record(state, other); });
    mergeItems(mOutputs, other.mOutputs, mode, [](const OutputState& a, const OutputState& b) { return isEqual(a, b); },
               [](OutputState&) {});
}

} // namespace Details
} // namespace Parvora
