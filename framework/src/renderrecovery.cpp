// The caller's side of a failed run: the outputs it could not compute are made dirty again, so
// that the next push of their instances asks for them. Nothing else needs putting right: the
// record of what the engine holds changed only for what the engine took, and every push carries
// its instance's values whole (see graphstate.h). The render loop's side (abandoning a span,
// reporting) is in renderloop.cpp.

#include "rendererimpl.h"

#include "renderjob.h"

namespace Parvora
{
namespace Details
{

void RendererImpl::recoverFailedRun(RenderJob& job)
{
    if (!job.mRecoverPending)
        return;
    job.mRecoverPending = false;
    --mPendingRecoveries;
    const bool resultsLost = job.mResultsLost.load();
    for (const RenderPushIO* pushIO : job.mPushIOs)
    {
        if (!pushIO->isAbandoned() && !resultsLost)
            continue;
        for (const RenderPushIO::Instance* instance : pushIO->mInstances)
        {
            // Under mMutex: an instance destroyed on another thread (a callback) is gone from the
            // table before it is torn down.
            if (mStates.getInstanceFromUid(instance->mInstanceUid) == nullptr)
                continue;
            for (const RenderPushIO::Output& output : instance->mOutputs)
                if (!output.mRenderToken->mComputed.load())
                    output.mOutputInstance->flagAsDirty();
        }
    }
}

void RendererImpl::recoverFailedRuns()
{
    if (mPendingRecoveries.load() == 0)
        return;
    std::lock_guard<std::mutex> lock(mMutex);
    for (RenderJob* job : mJobs)
        recoverFailedRun(*job);
    for (RenderJob* job : mRecreatedJobs)
        recoverFailedRun(*job);
    for (RenderJob* job : mFailedJobs)
        recoverFailedRun(*job);
}

} // namespace Details
} // namespace Parvora
