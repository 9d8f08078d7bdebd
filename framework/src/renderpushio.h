#pragma once

// One batch of graph-instance pushes that travel to the engine together, with the bookkeeping
// that tells when the engine has finished them.

#include <parvex/framework/memory.h>
#include <parvex/framework/renderresult.h>

#include "graphstate.h"
#include "rendertoken.h"

#include <atomic>
#include <cstdint>
#include <utility>

namespace Parvora
{

class GraphInstance;
class OutputInstance;

namespace Details
{

class Computation;
class DuplicateJob;
class Engine;
class GraphState;
class OutputsFilter;
class RenderJob;

class RenderPushIO
{
public:
    enum Flags : std::uint32_t
    {
        InputsPushed = 0x1,
        InputsComplete = 0x2,
        OutputsPushed = 0x4,
        OutputsComplete = 0x8,
        Enqueued = 0x10
    };

    // One output this push asks the engine to compute.
    struct Output
    {
        // Position in the graph instance's outputs.
        std::uint32_t mIndex;
        shared_ptr<RenderToken> mRenderToken;
        const GraphInstance* mGraphInstance;
        OutputInstance* mOutputInstance;
        // The instance's graph state, kept alive by the job's link graphs; tells whether the
        // instance still lives.
        GraphState* mGraphState;
    };

    // One push of one graph instance.
    class Instance
    {
    public:
        Instance(GraphState& state, std::uint32_t instanceUid);
        // Some output whose token is not computed yet.
        bool hasOutputs() const;

        GraphState* mGraphState;
        std::uint32_t mInstanceUid;
        // The instance's values as pushed, whole: the pull sends what the engine lacks of them.
        GraphState::Values mValues;
        vector<Output> mOutputs;
    };

    explicit RenderPushIO(RenderJob& job);
    // Re-creates a cancelled batch without the outputs already computed or filtered out.
    RenderPushIO(RenderJob& job, const RenderPushIO& source, DuplicateJob& duplicate);
    RenderPushIO(const RenderPushIO&) = delete;
    RenderPushIO& operator=(const RenderPushIO&) = delete;
    ~RenderPushIO();

    // Records a push of the instance; false (nothing recorded) when it asks for no output.
    bool push(GraphState& state, const GraphInstance& instance);
    // 0 not complete, 1 complete, 2 neutral (abandoned, or enqueued without anything pushed).
    int isComplete() const;
    Engine* getEngine() const;
    void fill(OutputsFilter& filter) const;
    // 0 enqueued, 1 enqueued and a link is needed, 2 cannot be enqueued before the next link.
    int enqueueProcess();
    // Pushes into the computation every input value of the batch that the engine will lack by then,
    // and the outputs to compute. False when the batch is not enqueued yet.
    bool pull(Computation& computation);
    void cancel();
    // Something of the batch was pulled into the engine (its inputs or outputs are queued there).
    bool reachedEngine() const { return (mFlags & (InputsPushed | OutputsPushed)) != 0; }
    // The link the batch needed failed, or its pass failed: it is left out of every later pull.
    void abandon() { mAbandoned = true; }
    bool isAbandoned() const { return mAbandoned.load(); }
    bool hasOutputs() const;
    // Gives up the tokens that were never computed, so that they leave their queues.
    void releaseUncomputedTokens() const;
    // Once the engine has completed the batch: some output it was asked for came back without a
    // result (a result lost, or the engine out of memory for its texture).
    bool missedOutputs() const;

    // Engine callbacks (render thread).
    void callbackJobComplete();
    void callbackOutputComplete(unsigned int engineIndex, RenderResult* result);

    RenderJob& mRenderJob;
    std::uint32_t mFlags;
    vector<Instance*> mInstances;
    vector<const Output*> mOutputsByIndex;
    // Render thread: the inputs the last pull handed to the engine, in the order of their input
    // jobs (push, input position).
    vector<std::pair<Instance*, std::uint32_t>> mSentInputs;
    std::uint32_t mPendingJobs;
    // Render thread: a computed output's result could not be made (memory): the run failed.
    std::atomic<bool> mResultLost;
    // Set under the renderer's mutex: its link or its pass failed before it was computed. It
    // computes nothing more and counts for nothing when its job's completion is decided.
    std::atomic<bool> mAbandoned;
};

} // namespace Details
} // namespace Parvora
