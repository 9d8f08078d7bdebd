// The caller's side of recovering jobs that the render loop could not finish: a job whose link
// failed gives back what the engine holds, and a job that lost results has its outputs computed again.

#include "rendererimpl.h"

#include "renderjob.h"

namespace Parvora
{
namespace Details
{

void RendererImpl::reflagOutputs(const RenderJob& job)
{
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
    // The engine took nothing of the abandoned batches, or (a failed pass flushed it) maybe some of
    // their inputs: every input and output they changed gets back in the mirror what the engine is
    // known to hold, and the next push carries it again; images the engine may hold stay alive
    // until then. Their outputs are computed again. The engine's values are written by the render
    // loop under mMutex.
    std::lock_guard<std::mutex> lock(mMutex);
    for (RenderPushIO* pushIO : job.mPushIOs)
    {
        if (!pushIO->isAbandoned())
            continue;
        for (const RenderPushIO::Instance* instance : pushIO->mInstances)
        {
            GraphInstance* graph = mStates.getInstanceFromUid(instance->mInstanceUid);
            if (graph == nullptr || &mStates[*graph] != instance->mGraphState)
                continue;
            instance->mGraphState->takeBack(instance->mDeltaState, pushIO->reachedEngine());
            const auto& inputs = graph->getInputs();
            for (const DeltaState::Item<InputState>& item : instance->mDeltaState.mInputs)
            {
                InputInstanceBase* input = inputs.at(item.index).get();
                if (auto* image = dynamic_cast<InputInstanceImage*>(input))
                    image->mModified = true;
                else if (auto* text = dynamic_cast<InputInstanceString*>(input))
                    text->mModified = true;
            }
            for (const RenderPushIO::Output& output : instance->mOutputs)
                output.mOutputInstance->flagAsDirty();
        }
    }
}

} // namespace Details
} // namespace Parvora
