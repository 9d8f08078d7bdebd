// The caller's side of recovering jobs that the render loop could not finish: what a job whose link
// failed changed is handed to the job being built or taken back to what the engine holds, and a job
// that lost results has its outputs computed again. The render loop's side (abandoning a span,
// recording what the engine took) is in renderloop.cpp.

#include "rendererimpl.h"

#include "graphstate.h"
#include "renderjob.h"

namespace Parvora
{
namespace Details
{

namespace
{

// The job's pushes of the instance whose graph state that is, in order.
vector<RenderPushIO::Instance*> pushesOf(const RenderJob& job, const GraphState* state)
{
    vector<RenderPushIO::Instance*> pushes;
    for (RenderPushIO* pushIO : job.mPushIOs)
        for (RenderPushIO::Instance* instance : pushIO->mInstances)
            if (instance->mGraphState == state)
                pushes.push_back(instance);
    return pushes;
}

// One of the pushes computes that output.
bool asksFor(const vector<RenderPushIO::Instance*>& pushes, std::uint32_t output)
{
    for (const RenderPushIO::Instance* instance : pushes)
        for (const RenderPushIO::Output& asked : instance->mOutputs)
            if (asked.mIndex == output)
                return true;
    return false;
}

} // namespace

void RendererImpl::reflagOutputs(const RenderJob& job)
{
    // Under mMutex: an instance destroyed on another thread (a callback) is gone from the table
    // before it is torn down.
    std::lock_guard<std::mutex> lock(mMutex);
    for (const RenderPushIO* pushIO : job.mPushIOs)
        for (const RenderPushIO::Instance* instance : pushIO->mInstances)
        {
            if (mStates.getInstanceFromUid(instance->mInstanceUid) == nullptr)
                continue;
            for (const RenderPushIO::Output& output : instance->mOutputs)
                output.mOutputInstance->flagAsDirty();
        }
}

void RendererImpl::recoverFailedJob(RenderJob& job)
{
    // The engine holds nothing of the abandoned batches but the inputs whose input jobs it ran
    // before a failed pass flushed it (the render loop recorded those). When the caller is building
    // a job that pushes the same instance, that job carries what the abandoned batch changed, so that
    // it computes from the instance's values. Otherwise every input and output the batch changed
    // gets back in the mirror what the engine holds, and the next push carries it again. The
    // outputs that no built push computes are computed again by the next run. Launched jobs that
    // push the instance were built on the abandoned values: the render loop abandons them too
    // (they are recovered in turn), before they are enqueued.
    std::lock_guard<std::mutex> lock(mMutex);
    const RenderJob* building = !mJobs.empty() && mJobs.back()->mState == RenderJob::Building ? mJobs.back() : nullptr;
    for (RenderPushIO* pushIO : job.mPushIOs)
    {
        if (!pushIO->isAbandoned())
            continue;
        for (const RenderPushIO::Instance* instance : pushIO->mInstances)
        {
            const vector<RenderPushIO::Instance*> pushes =
                building != nullptr ? pushesOf(*building, instance->mGraphState) : vector<RenderPushIO::Instance*>();
            // The pushes launched so far were built on the abandoned values and never compute; the
            // building job's get them below, and later pushes start from the recovered mirror.
            GraphState& state = *instance->mGraphState;
            state.settleAbandonedPush(pushes.empty() ? state.mPushSerial : pushes.front()->mSerial - 1);
            GraphInstance* graph = mStates.getInstanceFromUid(instance->mInstanceUid);
            if (graph == nullptr || &mStates[*graph] != instance->mGraphState)
                continue;
            if (!pushes.empty())
            {
                vector<DeltaState*> deltas;
                for (RenderPushIO::Instance* push : pushes)
                    deltas.push_back(&push->mDeltaState);
                instance->mGraphState->handOver(instance->mDeltaState, deltas);
            }
            else
            {
                instance->mGraphState->takeBack(instance->mDeltaState);
                const auto& inputs = graph->getInputs();
                for (const DeltaState::Item<InputState>& item : instance->mDeltaState.mInputs)
                {
                    InputInstanceBase* input = inputs.at(item.index).get();
                    if (auto* image = dynamic_cast<InputInstanceImage*>(input))
                        image->mModified = true;
                    else if (auto* text = dynamic_cast<InputInstanceString*>(input))
                        text->mModified = true;
                }
            }
            for (const RenderPushIO::Output& output : instance->mOutputs)
                if (!asksFor(pushes, output.mIndex))
                    output.mOutputInstance->flagAsDirty();
        }
    }
}

} // namespace Details
} // namespace Parvora
