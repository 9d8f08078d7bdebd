#pragma once

// One batch of graph-instance pushes that travel to the engine together, with the bookkeeping
// that tells when the engine has finished them.

#include <parvex/framework/memory.h>
#include <parvex/framework/renderresult.h>

#include "deltastate.h"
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
        Enqueued = 0x10,
        // Its link failed before anything of it reached the engine: it computes nothing and
        // counts for nothing when its job's completion is decided.
        Abandoned = 0x20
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
        // Order of the push among the instance's pushes (its graph state's serial); a re-created
        // push keeps the serial of the one it copies.
        std::uint64_t mSerial;
        DeltaState mDeltaState;
        vector<Output> mOutputs;
        // Render thread: per input item of the delta, the engine ran its input job (it holds the
        // value even when the batch is abandoned later). Sized by the first pull.
        vector<std::uint8_t> mTaken;
    };

    explicit RenderPushIO(RenderJob& job);
    // Re-creates a cancelled batch without the outputs already computed or filtered out.
    RenderPushIO(RenderJob& job, const RenderPushIO& source, DuplicateJob& duplicate);
    RenderPushIO(const RenderPushIO&) = delete;
    RenderPushIO& operator=(const RenderPushIO&) = delete;
    ~RenderPushIO();

    // Records a push of the instance; false (nothing recorded) when it asks for no output.
    bool push(GraphState& state, const GraphInstance& instance);
    void prependRevertedDelta(DuplicateJob& duplicate) const;
    // 0 not complete, 1 complete, 2 neutral (enqueued without anything pushed).
    int isComplete(bool canceled) const;
    Engine* getEngine() const;
    void fill(OutputsFilter& filter) const;
    // 0 enqueued, 1 enqueued and a link is needed, 2 cannot be enqueued before the next link.
    int enqueueProcess();
    // Pushes the batch's inputs (and, unless cancelled, outputs) into the computation.
    bool pull(Computation& computation, bool canceled);
    void cancel();
    // Something of the batch was pulled into the engine (its inputs or outputs are queued there).
    bool reachedEngine() const { return (mFlags & (InputsPushed | OutputsPushed)) != 0; }
    // The link the batch needed failed, it was built on a batch that was abandoned, or it changes an
    // output format and is pulled cancelled without its link: it is left out of every later pull,
    // and its instances count one more push to recover.
    void abandon();
    // Some push of the batch changes an output format.
    bool changesFormats() const;
    // With the renderer's mutex held: the batch is not enqueued yet and some push of it was built on
    // the values of an abandoned push of the same instance (see GraphState::builtOnAbandoned).
    bool builtOnAbandoned() const;
    bool isAbandoned() const { return (mFlags & Abandoned) != 0; }
    bool hasOutputs() const;
    // Marks every output of the batch dirty again (on live instances).
    void reflagOutputs() const;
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
    // Render thread: the input items the last pull handed to the engine, in the order of their
    // input jobs (instance, position in its delta).
    vector<std::pair<Instance*, std::uint32_t>> mSentInputs;
    std::uint32_t mPendingJobs;
    // Render thread: a computed output's result could not be made (memory): the run failed.
    std::atomic<bool> mResultLost;
};

} // namespace Details
} // namespace Parvora
