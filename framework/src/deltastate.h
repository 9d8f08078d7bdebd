#pragma once

// The changes one push brings to a graph state: per changed input and output its new state, with
// the images and texts the input states refer to.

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
        State modified;
    };

    // Records every input and output of the instance that differs from the state, and every one
    // the state marks stale.
    void fill(const GraphState& state, const GraphInstance& instance);

    vector<Item<InputState>> mInputs;
    ImageTable mImages;
    StringTable mStrings;
    vector<Item<OutputState>> mOutputs;
};

} // namespace Details
} // namespace Parvora
