#pragma once

// The renderer's mirror of what the engine holds for one graph instance: the last input values
// pushed with the images and texts they refer to, the output format overrides, the package's
// link data and the graph's place in the engine binary. Beside the mirror (what the engine holds
// once every push made so far is computed) it keeps what the engine took already, so that a push
// whose link failed can be taken back or handed over to the next push.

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

    // Input and output values with the images and texts the inputs refer to.
    struct Values
    {
        vector<InputState> mInputs;
        Utils::SparseVectorPtr<InputImage> mImages;
        Utils::SparseVectorPtr<StringValue> mStrings;
        vector<OutputState> mOutputs;

        // Makes the values equal to the delta's modified states.
        void apply(const DeltaState& delta);
    };

    // Makes the mirror equal to the delta's modified states; the inputs and outputs it sets are
    // no longer stale.
    void apply(const DeltaState& delta);
    // The engine took the delta (its push reached the engine and was computed).
    void applyToEngine(const DeltaState& delta);
    // A push whose link failed after the engine ran some of its input jobs: the engine holds the
    // inputs flagged in taken (one flag per input item of the delta, in order) and nothing else of it.
    void applyTakenToEngine(const DeltaState& delta, const vector<std::uint8_t>& taken);
    // A push whose link failed: every input and output it changed gets back what the engine holds
    // and stays stale until the next push carries it.
    void takeBack(const DeltaState& delta);
    // A push whose link failed while later pushes of the same instance (pushes, in order) were being
    // built: the first of them carries every input and output the failed one changed, from what the
    // engine holds to the value the mirror held before that push, so that their job computes from the
    // instance's values. The mirror stays as it is: once the job is computed, the engine holds it.
    void handOver(const DeltaState& failed, const vector<DeltaState*>& pushes) const;
    bool isLinked() const { return mBinary->mLinked; }
    // A push of the instance abandoned by the render loop is recovered on the caller's side; the
    // launched pushes of the instance up to lastBuiltOn were built on its values and never compute.
    void settleAbandonedPush(std::uint64_t lastBuiltOn);
    // A push (by its serial) that follows an abandoned one it was built on: an abandoned push not
    // recovered yet, or a recovered one whose changes that push never received.
    bool builtOnAbandoned(std::uint64_t serial) const
    {
        return mAbandonedPushes.load() > 0 || serial <= mBuiltOnAbandonedUpTo;
    }

    std::uint32_t mUid;
    shared_ptr<LinkData> mLinkData;
    // The mirror (caller's thread).
    vector<InputState> mInputs;
    Utils::SparseVectorPtr<InputImage> mImages;
    Utils::SparseVectorPtr<StringValue> mStrings;
    vector<OutputState> mOutputs;
    // Per input and output: the engine may hold another value than the mirror (a later push
    // may change it meanwhile), so the next push carries it whatever the instance holds. A new
    // state starts with its texts and images stale (see the constructor).
    vector<bool> mStaleInputs;
    vector<bool> mStaleOutputs;
    // What the engine took, push after push in the order it took them; it also keeps alive every
    // image the engine holds a record of, and no other. Written by the render loop under the
    // renderer's mutex and read under it; its tables have room for every input from the start, so
    // that the render loop never allocates when it records a value.
    Values mEngine;
    std::unique_ptr<GraphBinary, deleter<GraphBinary>> mBinary;
    // Serial of the last push recorded (caller's thread); each push keeps its own.
    std::uint64_t mPushSerial = 0;
    // Pushes of the instance the render loop abandoned and the caller has not recovered yet (counted
    // up by the render thread, down by the caller), and the serial of the last push launched before
    // the latest recovery (guarded by the renderer's mutex).
    std::atomic<std::uint32_t> mAbandonedPushes{0};
    std::uint64_t mBuiltOnAbandonedUpTo = 0;
    // Held while the render thread hands one of the instance's outputs to the integration, and
    // while the instance is being destroyed: no callback sees a destroyed instance, and destroying
    // an instance waits for a callback running on it. Recursive, so that a callback may destroy its
    // own instance.
    std::recursive_mutex mCallbackMutex;
    // The graph instance is destroyed: its outputs get no more callbacks. Guarded by mCallbackMutex.
    bool mInstanceGone = false;
};

} // namespace Details
} // namespace Parvora
