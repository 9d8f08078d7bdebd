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
    : mGraphState(&state), mInstanceUid(instanceUid), mSerial(0)
{
}

bool RenderPushIO::Instance::hasOutputs() const
{
    return std::any_of(mOutputs.begin(), mOutputs.end(),
                       [](const Output& output) { return !output.mRenderToken->mComputed.load(); });
}

RenderPushIO::RenderPushIO(RenderJob& job) : mRenderJob(job), mFlags(0), mPendingJobs(0), mResultLost(false) {}

RenderPushIO::RenderPushIO(RenderJob& job, const RenderPushIO& source, DuplicateJob& duplicate)
    : mRenderJob(job), mFlags(0), mPendingJobs(0), mResultLost(false)
{
    for (const Instance* s : source.mInstances)
    {
        GraphInstance* graph = duplicate.mStates.getInstanceFromUid(s->mInstanceUid);
        if (graph == nullptr)
            continue;
        std::unique_ptr<Instance, deleter<Instance>> instance(newObject<Instance>(*s->mGraphState, s->mInstanceUid));
        instance->mSerial = s->mSerial;
        instance->mDeltaState = s->mDeltaState;
        const vector<std::uint32_t>* filtered = nullptr;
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
            o.mRenderToken->incrRef();
            output.push(o.mRenderToken);
        }
        if (instance->mOutputs.empty())
        {
            duplicate.append(s->mInstanceUid, instance->mDeltaState);
            continue;
        }
        duplicate.fix(s->mInstanceUid, instance->mDeltaState);
        if (duplicate.mPrepend)
            instance->mGraphState->apply(instance->mDeltaState);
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
        if (!output.mEnabled || !output.queueRender())
            continue;
        shared_ptr<RenderToken> token(newObject<RenderToken>());
        pushed->mOutputs.push_back(Output{std::uint32_t(i), token, &instance, &output, &state});
        output.push(token);
    }
    if (pushed->mOutputs.empty())
        return false;
    pushed->mDeltaState.fill(state, instance);
    state.apply(pushed->mDeltaState);
    pushed->mSerial = ++state.mPushSerial;
    mInstances.push_back(pushed.release());
    return true;
}

void RenderPushIO::prependRevertedDelta(DuplicateJob& duplicate) const
{
    for (const Instance* instance : mInstances)
        duplicate.prepend(instance->mInstanceUid, instance->mDeltaState);
}

int RenderPushIO::isComplete(bool canceled) const
{
    if ((mFlags & Abandoned) != 0)
        return 2;
    if (mFlags == 0)
        return 0;
    if (mFlags == Enqueued)
        return 2;
    // The engine completes a batch's output job after its input jobs: a batch cancelled once its
    // outputs were computed has nothing left in the engine, even when it had no input to push.
    if (canceled && (mFlags & (OutputsPushed | OutputsComplete)) == (OutputsPushed | OutputsComplete))
        return 1;
    std::uint32_t mask;
    if (canceled || (mFlags & OutputsPushed) == 0)
        mask = InputsPushed | InputsComplete;
    else
        mask = OutputsPushed | OutputsComplete;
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
        merged.insert(merged.end(), indices.begin() + std::ptrdiff_t(i), indices.end());
        indices.swap(merged);
    }
}

int RenderPushIO::enqueueProcess()
{
    if ((mFlags & Abandoned) != 0)
        return 0;
    const bool enqueued = (mFlags & Enqueued) != 0;
    if (!enqueued)
    {
        for (const Instance* instance : mInstances)
            for (const auto& item : instance->mDeltaState.mOutputs)
                if (instance->mGraphState->mBinary->mOutputs.at(item.index).queued)
                    return 2;
    }
    bool relink = false;
    for (const Instance* instance : mInstances)
    {
        GraphBinary& binary = *instance->mGraphState->mBinary;
        if (!enqueued)
        {
            relink = relink || !binary.mLinked;
            for (const auto& item : instance->mDeltaState.mOutputs)
            {
                GraphBinary::Output& entry = binary.mOutputs.at(item.index);
                entry.format = item.modified.format;
                entry.formatOverridden = item.modified.formatOverridden;
                relink = true;
            }
        }
        for (const Output& output : instance->mOutputs)
            binary.mOutputs.at(output.mIndex).queued = true;
    }
    mFlags |= Enqueued;
    return relink ? 1 : 0;
}

bool RenderPushIO::pull(Computation& computation, bool canceled)
{
    if ((mFlags & Abandoned) != 0)
        return true;
    if ((mFlags & Enqueued) == 0 && !canceled)
        return false;
    // A cancelled batch pulled without being enqueued brings its inputs only: an output format it
    // changes never reached the binary, so the batch is abandoned and recovered like one whose link
    // failed (the pushes built on it with it).
    if ((mFlags & Enqueued) == 0 && changesFormats())
    {
        abandon();
        mRenderJob.mLinkFailed = true;
        return true;
    }
    if (mFlags != 0 && mFlags != Enqueued)
    {
        const std::uint32_t mask =
            (mFlags & OutputsPushed) != 0 ? (OutputsPushed | OutputsComplete) : (InputsPushed | InputsComplete);
        if ((mFlags & mask) == mask)
            return true;
    }
    computation.mUserData = reinterpret_cast<std::uintptr_t>(this);
    std::fill(mOutputsByIndex.begin(), mOutputsByIndex.end(), nullptr);
    mPendingJobs = 0;
    // Room first: nothing is handed to the engine when it cannot be made.
    std::size_t items = 0;
    for (Instance* instance : mInstances)
    {
        instance->mTaken.resize(instance->mDeltaState.mInputs.size(), 0);
        items += instance->mDeltaState.mInputs.size();
    }
    mSentInputs.clear();
    mSentInputs.reserve(items);
    for (Instance* instance : mInstances)
    {
        const GraphBinary& binary = *instance->mGraphState->mBinary;
        const DeltaState& delta = instance->mDeltaState;
        for (std::size_t position = 0; position < delta.mInputs.size(); ++position)
        {
            const auto& item = delta.mInputs[position];
            const std::uint32_t engineIndex = binary.mInputs.at(item.index).index;
            if (engineIndex == GraphBinary::invalidIndex)
                continue;
            const InputState& state = item.modified;
            const void* value = state.value;
            if (state.type() == InputType_String)
            {
                value = nullptr;
                if (state.index() != InputState::invalidIndex)
                {
                    const StringValue& text = *delta.mStrings.at(state.index());
                    if (!text.empty())
                        value = text.data();
                }
            }
            else if (state.type() == InputType_Image)
            {
                value = nullptr;
                if (state.index() != InputState::invalidIndex)
                {
                    const shared_ptr<InputImage>& image = delta.mImages.at(state.index());
                    if (image && image->getToken() != nullptr)
                        value = &image->getToken()->mTextureInput;
                }
            }
            if (computation.pushInput(engineIndex, state, value))
            {
                ++mPendingJobs;
                mFlags |= InputsPushed;
                mSentInputs.emplace_back(instance, std::uint32_t(position));
            }
        }
    }
    if (canceled)
    {
        // Pulls follow a flush of the engine: when no input was accepted now, nothing of this
        // batch is left in the engine, so it counts as complete.
        if (mPendingJobs == 0)
            mFlags |= InputsPushed | InputsComplete;
        return true;
    }
    vector<std::uint32_t> indices;
    for (const Instance* instance : mInstances)
    {
        const GraphBinary& binary = *instance->mGraphState->mBinary;
        for (const Output& output : instance->mOutputs)
        {
            if (output.mRenderToken->mComputed.load())
                continue;
            const std::uint32_t engineIndex = binary.mOutputs.at(output.mIndex).index;
            if (engineIndex == GraphBinary::invalidIndex)
                continue;
            indices.push_back(engineIndex);
            mFlags |= OutputsPushed;
            if (mOutputsByIndex.size() < engineIndex + 1u)
                mOutputsByIndex.resize(engineIndex + 1u, nullptr);
            mOutputsByIndex[engineIndex] = &output;
        }
    }
    if (!indices.empty())
        computation.pushOutputs(indices);
    return true;
}

void RenderPushIO::abandon()
{
    if ((mFlags & Abandoned) != 0)
        return;
    mFlags |= Abandoned;
    for (const Instance* instance : mInstances)
        ++instance->mGraphState->mAbandonedPushes;
}

bool RenderPushIO::changesFormats() const
{
    return std::any_of(mInstances.begin(), mInstances.end(),
                       [](const Instance* instance) { return !instance->mDeltaState.mOutputs.empty(); });
}

bool RenderPushIO::builtOnAbandoned() const
{
    if ((mFlags & (Enqueued | Abandoned)) != 0)
        return false;
    return std::any_of(mInstances.begin(), mInstances.end(), [](const Instance* instance) {
        return instance->mGraphState->builtOnAbandoned(instance->mSerial);
    });
}

void RenderPushIO::cancel()
{
    for (const Instance* instance : mInstances)
        for (const Output& output : instance->mOutputs)
            output.mRenderToken->canceled();
}

bool RenderPushIO::hasOutputs() const
{
    return std::any_of(mInstances.begin(), mInstances.end(), [](const Instance* i) { return i->hasOutputs(); });
}

void RenderPushIO::reflagOutputs() const
{
    for (const Instance* instance : mInstances)
        for (const Output& output : instance->mOutputs)
            output.mOutputInstance->flagAsDirty();
}

void RenderPushIO::releaseUncomputedTokens() const
{
    for (const Instance* instance : mInstances)
        for (const Output& output : instance->mOutputs)
            if (!output.mRenderToken->mComputed.load())
                output.mRenderToken->canceled();
}

bool RenderPushIO::missedOutputs() const
{
    if (mResultLost.load())
        return true;
    return std::any_of(mOutputsByIndex.begin(), mOutputsByIndex.end(), [](const Output* output) {
        return output != nullptr && !output->mRenderToken->mComputed.load();
    });
}

void RenderPushIO::callbackJobComplete()
{
    const std::uint32_t old = mPendingJobs;
    mPendingJobs = old - 1;
    // Input jobs complete in the order they were sent, before the outputs' job.
    if (old != 0 && old <= mSentInputs.size())
    {
        const std::pair<Instance*, std::uint32_t>& sent = mSentInputs[mSentInputs.size() - old];
        sent.first->mTaken[sent.second] = 1;
    }
    if (old == 1)
        mFlags |= InputsComplete;
    else if (old == 0)
        mFlags |= OutputsComplete;
}

void RenderPushIO::callbackOutputComplete(unsigned int engineIndex, RenderResult* result)
{
    const Output* output = engineIndex < mOutputsByIndex.size() ? mOutputsByIndex[engineIndex] : nullptr;
    if (output == nullptr)
    {
        RenderToken::clearRenderResult(result);
        return;
    }
    output->mRenderToken->fill(result);
    if (mRenderJob.mCallbacks == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(output->mGraphState->mCallbackMutex);
    if (!output->mGraphState->mInstanceGone)
        mRenderJob.mCallbacks->outputComputed(mRenderJob.mUid, static_cast<unsigned long>(mRenderJob.mUserData),
                                              output->mGraphInstance, output->mOutputInstance);
}

} // namespace Details
} // namespace Parvora
