#pragma once

// The changes one push brings to a graph state: per input and per output the state before and
// after, with the images and texts the input states refer to.

#include <parvex/framework/inputimage.h>
#include <parvex/framework/memory.h>

#include "inputstate.h"

#include <cstddef>

namespace Parvora
{

class GraphInstance;

namespace Details
{

class GraphState;

class DeltaState
{
public:
    template <class State>
    struct Item
    {
        // Position of the input or output in its graph instance.
        std::size_t index;
        State previous;
        State modified;
    };

    enum AppendMode
    {
        // Keep this delta's item where both have one.
        Merge = 0,
        // The other delta's change follows this one's; changes that cancel out disappear.
        Override = 1,
        // The other delta is undone before this one.
        Reverse = 2
    };

    DeltaState() = default;
    DeltaState(const DeltaState&) = default;
    DeltaState& operator=(const DeltaState&) = default;
    ~DeltaState() = default;

    // Records every input and output of the instance that differs from the state, and every one
    // the state marks stale.
    void fill(const GraphState& state, const GraphInstance& instance);
    // Merges the other delta's items into this one (see AppendMode).
    void append(const DeltaState& other, AppendMode mode);
    bool empty() const { return mInputs.empty() && mOutputs.empty(); }

    vector<Item<InputState>> mInputs;
    ImageTable mImages;
    StringTable mStrings;
    vector<Item<OutputState>> mOutputs;

private:
    // Re-points an input state taken from the other delta at a copy of its value in this one.
    void record(InputState& state, const DeltaState& other);
};

} // namespace Details
} // namespace Parvora
