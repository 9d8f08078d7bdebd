/*
 * Builds a DeltaState by comparing a graph instance with the recorded GraphState. Inputs and
 * outputs are compared index by index, up to the shorter of the two lists. Changed values are
 * copied together with the images and strings they use.
 */
#include "deltastate.h"

#include <parvex/framework/graphinstance.h>

#include "graphstate.h"

namespace Parvora
{
namespace Details
{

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
        item.modified.typeFlags = s.typeFlags & 0xFFu;
        item.modified.fillValue(inputs[i].get(), mImages, mStrings);
        // Only non-system inputs get the hint flag, which makes Computation::pushInput queue them
        // to be re-sent as hints in run.
        if (!inputs[i]->mIsSystem)
            item.modified.typeFlags |= InputState::HintFlag;
        mInputs.push_back(item);
    }
    const auto& outputs = instance.getOutputs();
    for (std::size_t j = 0; j < outputs.size() && j < state.mOutputs.size(); ++j)
    {
        const OutputState& o = state.mOutputs[j];
        const OutputInstance& output = *outputs[j];
        // An output is carried only when its format override differs from the recorded one.
        if (o.differsFrom(output.mFormatOverridden, output.mFormatOverride))
        {
            Item<OutputState> item;
            item.index = j;
            item.modified.fill(output);
            mOutputs.push_back(item);
        }
    }
}

} // namespace Details
} // namespace Parvora
