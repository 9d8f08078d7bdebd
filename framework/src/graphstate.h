#pragma once

// The renderer's mirror of what the engine holds for one graph instance: the last input values
// pushed with the images and texts they refer to, the output format overrides, the package's
// link data and the graph's place in the engine binary.

#include <parvex/framework/inputimage.h>
#include <parvex/framework/memory.h>

#include "graphbinary.h"
#include "inputstate.h"
#include "linkdata.h"
#include "sparsevector.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace Parvora
{

class GraphInstance;

namespace Details
{

class DeltaState;

// Last graph-state counter used; separate from the graph instances' counter. Renderers on
// several threads make graph states at once.
extern std::atomic<std::uint32_t> gGraphInstanceUid;

class GraphState
{
public:
    explicit GraphState(GraphInstance& instance);
    GraphState(const GraphState&) = delete;
    GraphState& operator=(const GraphState&) = delete;

    // Makes the state equal to the delta's modified states.
    void apply(const DeltaState& delta);
    bool isLinked() const { return mBinary->mLinked; }

    std::uint32_t mUid;
    shared_ptr<LinkData> mLinkData;
    vector<InputState> mInputs;
    Utils::SparseVectorPtr<InputImage> mImages;
    Utils::SparseVectorPtr<StringValue> mStrings;
    vector<OutputState> mOutputs;
    std::unique_ptr<GraphBinary, deleter<GraphBinary>> mBinary;
    // Held while the render thread hands one of the instance's outputs to the integration, and
    // while the instance is being destroyed: no callback sees a destroyed instance. Recursive, so
    // that a callback may destroy its own instance.
    std::recursive_mutex mCallbackMutex;
    // The graph instance is destroyed: its outputs get no more callbacks. Guarded by mCallbackMutex.
    bool mInstanceGone = false;
};

} // namespace Details
} // namespace Parvora
