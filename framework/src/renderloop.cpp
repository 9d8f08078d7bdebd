// The render thread's side of the renderer: the loop, its passes over the active chain, and what a
// pass does when a link or the pass itself fails.

#include "rendererimpl.h"

#include "loopthread.h"
#include "computation.h"
#include "renderjob.h"

#include <algorithm>

namespace Parvora
{
namespace Details
{

void RendererImpl::renderProcess(void* renderer)
{
    static_cast<RendererImpl*>(renderer)->renderLoop(false);
}

void RendererImpl::renderThread(RendererImpl* renderer)
{
    renderer->renderLoop(true);
}

void RendererImpl::retireUpTo(RenderJob* newHead)
{
    for (RenderJob* job = mCurrentJob; job != nullptr && job != newHead;)
    {
        RenderJob* next = job->mNextJob;
        job->mRetired = true;
        if (job->mRecreated)
        {
            mRecreatedJobs.erase(std::find(mRecreatedJobs.begin(), mRecreatedJobs.end(), job));
            // The caller's side makes a failed job's outputs dirty again before it goes.
            if (job->mRecoverPending)
                mFailedJobs.push_back(job);
            else
                deleteObject(job);
        }
        job = next;
    }
    mCurrentJob = newHead;
}

void RendererImpl::renderLoop(bool threaded)
{
    // Every callback runs inside the loop: a call in it that waits for a loop is refused.
    const InsideRenderLoop mark;
    std::unique_lock<std::mutex> lock(mMutex);
    // One loop per claim. The framework's thread took its launch's claim when it was started. A call
    // of the integration takes the claimed launch: with none claimed (given back when the
    // integration threw, or taken by another loop meanwhile) there is nothing to run. The renderer
    // cannot tell for which launch the integration calls: a late call for a launch given back takes
    // a later claimed launch, whose own call then finds nothing (see rendercallbacks.h).
    if (!threaded)
    {
        if (mClaimedLaunch == 0)
            return;
        mClaimedLaunch = 0;
    }
    mLaunched = true;
    bool advanced = false;
    RenderJob* newHead = nullptr;
    RenderJob* lastDone = nullptr;
    for (;;)
    {
        if (advanced)
        {
            // A job linked behind the chain's end while the pass ran is the next head.
            if (newHead == nullptr && lastDone != nullptr)
                newHead = lastDone->mNextJob;
            retireUpTo(newHead);
            advanced = false;
        }
        if (mReleaseRequested)
        {
            lock.unlock();
            mEngine.releaseTextures();
            lock.lock();
            mReleaseRequested = false;
        }
        // While a switch rebinds, work launched meanwhile is for the new engine.
        if (!mExitRequested && !mLaunchesBarred && !mHold && mCurrentJob != nullptr)
        {
            mRenderState = Rendering;
            RenderJob* head = mCurrentJob;
            lock.unlock();
            mEngine.releaseTextures();
            mForceRun = false;
            lastDone = nullptr;
            newHead = processJob(head, lastDone);
            advanced = true;
            lock.lock();
            continue;
        }
        if (mExitRequested)
        {
            mEngine.releaseEngine();
            mExitRequested = false;
            mReleaseRequested = false;
            threaded = false;
        }
        if (mWaitingDone)
            mDoneCond.notify_all();
        if (threaded)
        {
            mRenderState = Waiting;
            mWakeCond.wait(lock);
            continue;
        }
        mRenderState = NotRunning;
        mLoopActive = false;
        return;
    }
}

RenderJob* RendererImpl::processJob(RenderJob* head, RenderJob*& lastDone)
{
    RenderJob::ProcessJobs span(head);
    try
    {
        const bool canceled = mCancelPending.exchange(false);
        bool enqueued = false;
        {
            // Enqueueing and a caller's cancel exclude each other.
            std::lock_guard<std::mutex> lock(mMutex);
            enqueued = span.enqueue();
        }
        if (span.mNeedLink && !mEngine.link(span.mFirst, span.mLast))
        {
            // The jobs before the one that needed the link go on in the previous handle.
            abandonSpan(span.mLinkJob, span.mLast);
            reportSpan(span, "the engine could not load the linked graphs", true);
        }
        if (mEngine.hasHandle())
        {
            const bool flushFirst = canceled || enqueued;
            // The flush drops the work of every job in the engine, not only of the span's.
            if (flushFirst)
                span.coverEngineWork();
            Computation computation(mEngine, flushFirst);
            if (flushFirst)
                span.pull(computation);
            if (!mCancelPending.load())
                computation.run();
        }
    }
    catch (const std::exception& failure)
    {
        failSpan(span, failure.what());
    }
    catch (...)
    {
        failSpan(span, "unknown failure on the render thread");
    }
    RenderJob* newHead = nullptr;
    {
        // Finishing a job and a caller's cancel of it exclude each other: each token loses one
        // live push, once.
        std::lock_guard<std::mutex> lock(mMutex);
        newHead = finishComplete(span, lastDone);
    }
    // The finished jobs stay until this thread retires them.
    for (RenderJob* job = span.mFirst; lastDone != nullptr && job != nullptr; job = job->mNextJob)
    {
        if (job->mResultsLost)
            reportFailed(*job, "some output came back without a result (out of memory)");
        if (job == lastDone)
            break;
    }
    return newHead;
}

RenderJob* RendererImpl::finishComplete(const RenderJob::ProcessJobs& span, RenderJob*& lastDone)
{
    for (RenderJob* job = span.mFirst; job != nullptr;)
    {
        if (!job->isComplete())
            return job;
        if (!job->mCanceled)
        {
            bool lost = false;
            for (const RenderPushIO* pushIO : job->mPushIOs)
            {
                lost = lost || pushIO->missedOutputs();
                pushIO->releaseUncomputedTokens();
            }
            // A result lost on the render thread fails the run: its outputs are computed again by
            // the next one, as after a failed link.
            if (lost)
                job->mResultsLost = true;
        }
        job->mState = RenderJob::Done;
        lastDone = job;
        RenderJob* next = job->mNextJob;
        if (job == span.mLast)
            return next;
        job = next;
    }
    return nullptr;
}

void RendererImpl::reportFailed(RenderJob& job, const char* reason)
{
    {
        // Before the report: a run the callback launches finds the outputs dirty again.
        std::lock_guard<std::mutex> lock(mMutex);
        if (!job.mRecoverPending)
        {
            job.mRecoverPending = true;
            ++mPendingRecoveries;
        }
        if (job.mFailureReported)
            return;
        // A cancelled job and the job re-created from it are one run: it is reported once.
        for (RenderJob* j = mCurrentJob; j != nullptr; j = j->mNextJob)
            if (j->mUid == job.mUid)
                j->mFailureReported = true;
        job.mFailureReported = true;
    }
    if (job.mCallbacks == nullptr)
        return;
    try
    {
        job.mCallbacks->runFailed(job.mUid, static_cast<unsigned long>(job.mUserData), reason);
    }
    catch (...)
    {
        // A failing report changes nothing of the run's outcome.
    }
}

void RendererImpl::abandonSpan(RenderJob* first, RenderJob* last, bool engineFlushed)
{
    // A caller may cancel the same jobs at the same time.
    std::lock_guard<std::mutex> lock(mMutex);
    for (RenderJob* job = first; job != nullptr; job = job->mNextJob)
    {
        // A cancelled run computes nothing and is never reported failed.
        if (job->mCanceled)
        {
            if (job == last)
                break;
            continue;
        }
        // Batches pulled into the old handle by an earlier pass stay there and go on, unless the
        // engine's queue was flushed; the others needed the new handle and are abandoned.
        bool goesOn = false;
        bool abandoned = false;
        for (RenderPushIO* pushIO : job->mPushIOs)
        {
            if (pushIO->isAbandoned())
                continue;
            if (pushIO->reachedEngine() && !engineFlushed)
            {
                goesOn = true;
                continue;
            }
            pushIO->abandon();
            abandoned = true;
        }
        if (abandoned)
            job->mWorkAbandoned = true;
        // A job with nothing in the engine is over; the tokens of a job that goes on are given
        // up when it completes.
        if (!goesOn)
            job->cancel(false);
        if (job == last)
            break;
    }
}

void RendererImpl::failSpan(RenderJob::ProcessJobs& span, const char* reason)
{
    // Nothing the engine holds of the pass may call back into the jobs that go.
    if (mEngine.hasHandle())
        mEngine.flush();
    span.coverEngineWork();
    abandonSpan(span.mFirst, span.mLast, true);
    reportSpan(span, reason, false);
}

void RendererImpl::reportSpan(const RenderJob::ProcessJobs& span, const char* reason, bool abandonedOnly)
{
    for (RenderJob* job = span.mFirst; job != nullptr; job = job->mNextJob)
    {
        // A job cancelled before the failure (by its caller, or by a run that re-created it) lost
        // nothing to it.
        if (job->mWorkAbandoned || (!abandonedOnly && !job->mCanceled))
            reportFailed(*job, reason);
        if (job == span.mLast)
            break;
    }
}

} // namespace Details
} // namespace Parvora
