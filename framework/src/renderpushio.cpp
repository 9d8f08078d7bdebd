/*
 * Holds one batch of a render job: the graph-instance pushes with their requested outputs, each
 * output backed by a render token that the output instance also holds. push builds an instance's
 * entry and its tokens. enqueueProcess, run with the renderer's mutex held, writes the wanted
 * output formats into the graph binary and says whether a link is needed. pull hands changed
 * inputs and uncomputed outputs to a Computation and registers the batch as the computation's user
 * data. The engine then reports back through callbackJobComplete and callbackOutputComplete, whose
 * flags isComplete reads, and cancel, releaseUncomputedTokens and missedOutputs settle the tokens
 * once the job is over.
 */
#include "renderpushio.h"

#include <parvex/framework/graphinstance.h>
#include <parvex/framework/rendercallbacks.h>

#include "computation.h"
#include "duplicatejob.h"
#include "graphstate.h"
#include "inputimagetoken.h"
#include "newobject.h"
#include "renderjob.h"
#include "states.h"

#include <algorithm>

namespace Parvora
{
namespace Details
{

RenderPushIO::Instance::Instance(GraphState& state, std::uint32_t instanceUid)
    : mGraphState(&state), mInstanceUid(instanceUid)
{
}

bool RenderPushIO::Instance::hasOutputs() const
{
    // An instance is still worth re-running while any of its tokens is uncomputed; an instance
    // with no outputs gives false.
    return std::any_of(mOutputs.begin(), mOutputs.end(),
                       [](const Output& output) { return !output.mRenderToken->mComputed.load(); });
}

RenderPushIO::RenderPushIO(RenderJob& job) : mRenderJob(job), mFlags(0), mPendingJobs(0), mResultLost(false), mAbandoned(false) {}

RenderPushIO::RenderPushIO(RenderJob& job, const RenderPushIO& source, DuplicateJob& duplicate)
    : mRenderJob(job), mFlags(0), mPendingJobs(0), mResultLost(false), mAbandoned(false)
{
    // Keeps only what is still wanted: an instance whose graph instance left the state table is
    // skipped, and a value set found in mNewValues replaces the one the source carried.
    for (const Instance* s : source.mInstances)
    {
        GraphInstance* graph = duplicate.mStates.getInstanceFromUid(s->mInstanceUid);
        if (graph == nullptr)
            continue;
        std::unique_ptr<Instance, deleter<Instance>> instance(newObject<Instance>(*s->mGraphState, s->mInstanceUid));
        auto newer = duplicate.mNewValues.find(s->mInstanceUid);
        instance->mValues = newer != duplicate.mNewValues.end() ? *newer->second : s->mValues;
        const vector<std::uint32_t>* filtered = nullptr;
        // Outputs listed in the filter for this instance are left out; binary_search needs that
        // list sorted, as fill keeps it.
        if (duplicate.mOutputsFilter != nullptr)
        {
            auto found = duplicate.mOutputsFilter->mOutputs.find(s->mInstanceUid);
            if (found != duplicate.mOutputsFilter->mOutputs.end())
                filtered = &found->second;
        }
        for (const Output& o : s->mOutputs)
        {
            if (o.mRenderToken->mComputed.load())
                continue;
            if (filtered != nullptr && std::binary_search(filtered->begin(), filtered->end(), o.mIndex))
                continue;
            OutputInstance& output = *graph->getOutputs().at(o.mIndex);
            instance->mOutputs.push_back(o);
            // The same token is reused: its count is raised and it is pushed to the output
            // instance again, as push does for a fresh token.
            o.mRenderToken->incrRef();
            output.push(o.mRenderToken);
        }
        // An instance left with no outputs is dropped; a batch left with no instances gives false
        // from hasOutputs and RenderJob discards it.
        if (!instance->mOutputs.empty())
            mInstances.push_back(instance.release());
    }
}

RenderPushIO::~RenderPushIO()
{
    for (Instance* instance : mInstances)
        deleteObject(instance);
}

bool RenderPushIO::push(GraphState& state, const GraphInstance& instance)
{
    std::unique_ptr<Instance, deleter<Instance>> pushed(newObject<Instance>(state, instance.mInstanceUid));
    const auto& outputs = instance.getOutputs();
    for (std::size_t i = 0; i < outputs.size(); ++i)
    {
        OutputInstance& output = *outputs[i];
        // Only enabled outputs whose queueRender accepts get a fresh token, recorded with index i,
        // so mOutputs stays in ascending index order, which fill relies on.
        if (!output.mEnabled || !output.queueRender())
            continue;
        shared_ptr<RenderToken> token(newObject<RenderToken>());
        pushed->mOutputs.push_back(Output{std::uint32_t(i), token, &instance, &output, &state});
        output.push(token);
    }
    // Nothing to compute: false lets RenderJob::push drop a batch it has just appended and undo
    // its push count, and the graph state is left untouched.
    if (pushed->mOutputs.empty())
        return false;
    // The state takes the instance's current values first, and the batch keeps its own snapshot of
    // them for its pull.
    state.update(instance);
    pushed->mValues = state.snapshot();
    mInstances.push_back(pushed.release());
    return true;
}

// Answers 0 for not complete, 1 for complete and 2 for no verdict. RenderJob::isComplete skips a 2
// and asks the batch before, while firstNonComplete counts anything but 0 as done. An abandoned
// batch, or one that has only been enqueued, gives 2.
int RenderPushIO::isComplete() const
{
    if (isAbandoned())
        return 2;
    if (mFlags == 0)
        return 0;
    if (mFlags == Enqueued)
        return 2;
    // When outputs were sent, their job finishes last, so the output bits decide; otherwise the
    // input bits do. Example: Enqueued|InputsPushed|InputsComplete gives 1; adding OutputsPushed
    // without OutputsComplete gives 0.
    const std::uint32_t mask =
        (mFlags & OutputsPushed) != 0 ? (OutputsPushed | OutputsComplete) : (InputsPushed | InputsComplete);
    return (mFlags & mask) == mask ? 1 : 0;
}

Engine* RenderPushIO::getEngine() const
{
    return mRenderJob.mEngine;
}

void RenderPushIO::fill(OutputsFilter& filter) const
{
    for (const Instance* instance : mInstances)
    {
        // Merges the instance's output indices into the filter's list for that instance. Both are
        // ascending and an equal index is kept once, so {1,4} merged with outputs {2,4} gives
        // {1,2,4}.
        vector<std::uint32_t>& indices = filter.mOutputs[instance->mInstanceUid];
        vector<std::uint32_t> merged;
        merged.reserve(indices.size() + instance->mOutputs.size());
        std::size_t i = 0;
        for (const Output& output : instance->mOutputs)
        {
            while (i < indices.size() && indices[i] < output.mIndex)
                merged.push_back(indices[i++]);
            if (i < indices.size() && indices[i] == output.mIndex)
                ++i;
            merged.push_back(output.mIndex);
        }
        // Filter indices beyond the last output are appended unchanged.
        merged.insert(merged.end(), indices.begin() + std::ptrdiff_t(i), indices.end());
        indices.swap(merged);
    }
}

namespace
{

// The format the push wants differs from the one the next link makes.
bool differsFromNextLink(const GraphBinary::Output& entry, const OutputState& wanted)
{
    return wanted.differsFrom(entry.formatOverridden, entry.format);
}

// The format the push wants differs from the one the engine holds (made by the last link).
bool differsFromEngine(const GraphBinary::Output& entry, const OutputState& wanted)
{
    return wanted.differsFrom(entry.linkedFormatOverridden, entry.linkedFormat);
}

} // namespace

// Returns 0 when the batch is enqueued with the formats the engine already holds, 1 when it is
// enqueued but a link must follow, and 2 when it is blocked. An abandoned batch returns 0 and
// enqueues nothing.
int RenderPushIO::enqueueProcess()
{
    if (isAbandoned())
        return 0;
    // A batch enqueued by an earlier pass only marks its outputs queued again; its formats were
    // written into the binary then.
    const bool enqueued = (mFlags & Enqueued) != 0;
    // An output queued for computing in one format is not given another before the next link.
    if (!enqueued)
        for (const Instance* instance : mInstances)
        {
            const GraphBinary& binary = *instance->mGraphState->mBinary;
            // A 2 is returned before anything is written, so a blocked batch is left unchanged and
            // is tried again in a later pass.
            for (std::size_t j = 0; j < instance->mValues.mOutputs.size(); ++j)
                if (binary.mOutputs.at(j).queued && differsFromNextLink(binary.mOutputs[j], instance->mValues.mOutputs[j]))
                    return 2;
        }
    // The formats the push wants go to the next link; a link is needed when the engine holds others.
    bool relink = false;
    for (const Instance* instance : mInstances)
    {
        GraphBinary& binary = *instance->mGraphState->mBinary;
        if (!enqueued)
        {
            // A binary that was never linked always needs a link.
            relink = relink || !binary.mLinked;
            for (std::size_t j = 0; j < instance->mValues.mOutputs.size(); ++j)
            {
                GraphBinary::Output& entry = binary.mOutputs.at(j);
                const OutputState& wanted = instance->mValues.mOutputs[j];
                // These writes go to the binary shared by the graph state, so a later batch of the
                // same state is checked against them for blocking.
                entry.format = wanted.format;
                entry.formatOverridden = wanted.formatOverridden;
                relink = relink || differsFromEngine(entry, wanted);
            }
        }
        // Every output of the batch is marked queued in the binary, which blocks a later batch of
        // that binary that wants another format.
        for (const Output& output : instance->mOutputs)
            binary.mOutputs.at(output.mIndex).queued = true;
    }
    mFlags |= Enqueued;
    return relink ? 1 : 0;
}

// Returns false only for a batch not yet enqueued, which stops RenderJob::pull there so the later
// batches wait; abandoned or already complete batches are passed over.
bool RenderPushIO::pull(Computation& computation)
{
    if (isAbandoned())
        return true;
    if ((mFlags & Enqueued) == 0)
        return false;
    if (isComplete() == 1)
        return true;
    // The engine's callbacks for this pull find the batch through the computation's user data.
    computation.mUserData = reinterpret_cast<std::uintptr_t>(this);
    std::fill(mOutputsByIndex.begin(), mOutputsByIndex.end(), nullptr);
    // Per-pull bookkeeping restarts here: the index-to-output map and the count of outstanding
    // input jobs.
    mPendingJobs = 0;
    // Room first: nothing is handed to the engine when it cannot be made.
    std::size_t inputs = 0;
    for (const Instance* instance : mInstances)
        inputs += instance->mValues.mInputs.size();
    mSentInputs.clear();
    mSentInputs.reserve(inputs);
    for (Instance* instance : mInstances)
    {
        GraphState& state = *instance->mGraphState;
        const GraphBinary& binary = *state.mBinary;
        const GraphState::Values& held = state.queuedValues(computation.mPass);
        const GraphState::Values& values = instance->mValues;
        for (std::size_t i = 0; i < values.mInputs.size(); ++i)
        {
            const std::uint32_t engineIndex = binary.mInputs.at(i).index;
            // An input the binary has no engine slot for, or one equal to what this pass already
            // queued for the state, is not sent.
            if (engineIndex == GraphBinary::invalidIndex || values.sameInput(held, i))
                continue;
            InputState sent = values.mInputs[i];
            sent.typeFlags = state.mSendFlags.at(i);
            // Each accepted input becomes one engine job, answered by callbackJobComplete in the
            // order kept in mSentInputs.
            if (computation.pushInput(engineIndex, sent, values.engineValue(i)))
            {
                ++mPendingJobs;
                mFlags |= InputsPushed;
                mSentInputs.emplace_back(instance, std::uint32_t(i));
            }
        }
        // The pushes of the instance pulled after this one in the pass start from its values.
        state.setQueuedValues(computation.mPass, values);
    }
    vector<std::uint32_t> indices;
    for (const Instance* instance : mInstances)
    {
        const GraphBinary& binary = *instance->mGraphState->mBinary;
        for (const Output& output : instance->mOutputs)
        {
            // Outputs already computed, or without an engine slot, are not requested.
            if (output.mRenderToken->mComputed.load())
                continue;
            const std::uint32_t engineIndex = binary.mOutputs.at(output.mIndex).index;
            if (engineIndex == GraphBinary::invalidIndex)
                continue;
            indices.push_back(engineIndex);
            mFlags |= OutputsPushed;
            // The map grows to the largest requested engine index, and gaps stay null;
            // callbackOutputComplete looks outputs up by that index.
            if (mOutputsByIndex.size() < engineIndex + 1u)
                mOutputsByIndex.resize(engineIndex + 1u, nullptr);
            mOutputsByIndex[engineIndex] = &output;
        }
    }
    // All outputs go out in one pushOutputs call, whose job completes after the input jobs.
    if (!indices.empty())
        computation.pushOutputs(indices);
    return true;
}

void RenderPushIO::cancel()
{
    // Cancels every token of the batch, computed or not; RenderJob::cancel reaches this once per
    // job, guarded by mCanceled.
    for (const Instance* instance : mInstances)
        for (const Output& output : instance->mOutputs)
            output.mRenderToken->canceled();
}

bool RenderPushIO::hasOutputs() const
{
    return std::any_of(mInstances.begin(), mInstances.end(), [](const Instance* i) { return i->hasOutputs(); });
}

// Unlike cancel, this gives up only the tokens still uncomputed; finishComplete calls it for a
// completed job that was not cancelled.
void RenderPushIO::releaseUncomputedTokens() const
{
    for (const Instance* instance : mInstances)
        for (const Output& output : instance->mOutputs)
            if (!output.mRenderToken->mComputed.load())
                output.mRenderToken->canceled();
}

bool RenderPushIO::missedOutputs() const
{
    // A result dropped earlier counts as missed, and so does any output requested in the last pull
    // whose token was never filled.
    if (mResultLost.load())
        return true;
    return std::any_of(mOutputsByIndex.begin(), mOutputsByIndex.end(), [](const Output* output) {
        return output != nullptr && !output->mRenderToken->mComputed.load();
    });
}

void RenderPushIO::callbackJobComplete()
{
    // Example: with two inputs sent, the callbacks see old = 2, 1, 0. The first records input 0,
    // the second records input 1 and sets InputsComplete, and the third, the outputs' job, sets
    // OutputsComplete and wraps the count.
    const std::uint32_t old = mPendingJobs;
    mPendingJobs = old - 1;
    // Input jobs complete in the order they were sent, before the outputs' job: the engine holds
    // that value now.
    if (old != 0 && old <= mSentInputs.size())
    {
        // old counts down from the number of inputs sent, so size minus old walks mSentInputs from
        // its front.
        const std::pair<Instance*, std::uint32_t>& sent = mSentInputs[mSentInputs.size() - old];
        sent.first->mGraphState->recordTaken(sent.first->mValues, sent.second);
    }
    if (old == 1)
        mFlags |= InputsComplete;
    else if (old == 0)
        mFlags |= OutputsComplete;
}

void RenderPushIO::callbackOutputComplete(unsigned int engineIndex, RenderResult* result)
{
    // An engine index that was not requested in the last pull maps to no output.
    const Output* output = engineIndex < mOutputsByIndex.size() ? mOutputsByIndex[engineIndex] : nullptr;
    if (output == nullptr)
    {
        // A result that nothing asked for is cleared rather than stored.
        RenderToken::clearRenderResult(result);
        return;
    }
    // The token takes the result before any callback, whether or not callbacks are set.
    output->mRenderToken->fill(result);
    if (mRenderJob.mCallbacks == nullptr)
        return;
    // The share keeps the instance from being destroyed while the callback runs, so dropping the
    // other shares never waits for a callback; an instance whose destruction has begun gives none
    // and gets no callback. Released after the callback: when it is the last share, the instance is
    // destroyed here.
    const std::shared_ptr<GraphInstance> share = output->mGraphState->mInstance.lock();
    if (share)
        mRenderJob.mCallbacks->outputComputed(mRenderJob.mUid, static_cast<unsigned long>(mRenderJob.mUserData),
                                              output->mGraphInstance, output->mOutputInstance);
}

} // namespace Details
} // namespace Parvora
