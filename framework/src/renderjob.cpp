#include "renderjob.h"

#include "computation.h"
#include "duplicatejob.h"
#include "newobject.h"
#include "states.h"

#include <memory>

namespace Parvora
{
namespace Details
{

RenderJob::RenderJob(unsigned int uid, RenderCallbacks* callbacks)
    : mUid(uid | 0x80000000u), mUserData(0), mState(Building), mCanceled(false), mNextJob(nullptr),
      mCallbacks(callbacks), mEngine(nullptr), mRecreated(false), mRetired(false), mWorkAbandoned(false),
      mResultsLost(false), mFailureReported(false), mRecoverPending(false)
{
}

RenderJob::RenderJob(const RenderJob& source, DuplicateJob& duplicate, RenderCallbacks* callbacks)
    : mUid(source.mUid), mUserData(source.mUserData), mState(Building), mCanceled(false), mNextJob(nullptr),
      mLinkGraphs(duplicate.mLinkGraphs), mCallbacks(callbacks), mEngine(nullptr), mRecreated(true), mRetired(false),
      mWorkAbandoned(false), mResultsLost(false), mFailureReported(source.mFailureReported), mRecoverPending(false)
{
    for (const RenderPushIO* pushIO : source.mPushIOs)
    {
        // What failed stays failed: its outputs are dirty for the caller's next run.
        if (pushIO->isAbandoned())
            continue;
        std::unique_ptr<RenderPushIO, deleter<RenderPushIO>> recreated(
            newObject<RenderPushIO>(*this, *pushIO, duplicate));
        if (recreated->hasOutputs())
            mPushIOs.push_back(recreated.release());
    }
}

RenderJob::~RenderJob()
{
    for (RenderPushIO* pushIO : mPushIOs)
        deleteObject(pushIO);
}

bool RenderJob::push(GraphState& state, const GraphInstance& instance)
{
    std::uint32_t& count = mPushCounts[state.mUid];
    const std::uint32_t n = count++;
    bool appended = false;
    if (n == mPushIOs.size())
    {
        std::unique_ptr<RenderPushIO, deleter<RenderPushIO>> pushIO(newObject<RenderPushIO>(*this));
        mPushIOs.push_back(pushIO.get());
        pushIO.release();
        appended = true;
    }
    const bool asked = mPushIOs.at(n)->push(state, instance);
    if (!asked && appended)
    {
        deleteObject(mPushIOs.back());
        mPushIOs.pop_back();
        --count;
    }
    return asked;
}

void RenderJob::snapshotStates(const States& states)
{
    states.fill(mLinkGraphs);
}

void RenderJob::activate(RenderJob* previous)
{
    mState = Pending;
    if (previous != nullptr)
        previous->mNextJob = this;
}

bool RenderJob::cancel(bool chain)
{
    bool nextAnswer = false;
    RenderJob* next = mNextJob;
    if (chain && next != nullptr)
        nextAnswer = next->cancel(true);
    // A job the loop has finished gave up its uncomputed tokens already. Tested and set in one
    // step: a job is cancelled once, so each token loses one live push per cancel.
    if (mState == Done || mCanceled.exchange(true))
        return nextAnswer;
    for (auto pushIO = mPushIOs.rbegin(); pushIO != mPushIOs.rend(); ++pushIO)
        (*pushIO)->cancel();
    return true;
}

void RenderJob::fill(OutputsFilter& filter) const
{
    for (const RenderPushIO* pushIO : mPushIOs)
        pushIO->fill(filter);
}

void RenderJob::pull(Computation& computation)
{
    if (mCanceled)
        return;
    mState = Computing;
    mEngine = &computation.mEngine;
    for (RenderPushIO* pushIO : mPushIOs)
        if (!pushIO->pull(computation))
            break;
}

bool RenderJob::isComplete() const
{
    // A cancelled job computes nothing more and is never pulled again: it is complete at once. The
    // engine calls back into a batch only while a pass runs it; what it may still hold of the job was
    // queued before the cancel, and every cancel leaves a cancel pending, so the next pass flushes
    // the engine before it runs it again. The jobs abandonSpan cancels have nothing in the engine.
    if (mCanceled)
        return true;
    // The work of a job that goes on completes in the engine's order: its last batch tells.
    for (auto pushIO = mPushIOs.rbegin(); pushIO != mPushIOs.rend(); ++pushIO)
    {
        const int answer = (*pushIO)->isComplete();
        if (answer != 2)
            return answer == 1;
    }
    return true;
}

std::size_t RenderJob::firstNonComplete() const
{
    std::size_t i = 0;
    while (i < mPushIOs.size() && mPushIOs[i]->isComplete() != 0)
        ++i;
    return i;
}

bool RenderJob::needResume() const
{
    if (mCanceled)
        return false;
    const std::size_t i = firstNonComplete();
    return i < mPushIOs.size() && (mPushIOs[i]->mFlags & RenderPushIO::Enqueued) != 0;
}

bool RenderJob::enqueueProcess(ProcessJobs& span)
{
    for (std::size_t i = mCanceled ? mPushIOs.size() : firstNonComplete(); i < mPushIOs.size(); ++i)
    {
        switch (mPushIOs[i]->enqueueProcess())
        {
        case 0:
            span.mLast = this;
            break;
        case 1:
            span.mNeedLink = true;
            if (span.mLinkJob == nullptr)
                span.mLinkJob = this;
            span.mLast = this;
            break;
        default:
            // Nothing of the span could be enqueued: only a link clears the marks that block it.
            if (this == span.mFirst && span.mLast == this && !span.mEnqueuedAny)
            {
                span.mNeedLink = true;
                span.mLinkJob = this;
            }
            return false;
        }
        span.mEnqueuedAny = true;
    }
    // A job whose batches are all enqueued (or that has none) still belongs to the span. A span
    // ends with the job that needs a link: a link that fails is that job's alone, and the jobs
    // behind it link again in the next pass.
    span.mLast = this;
    return span.mLinkJob == nullptr && mNextJob.load() != nullptr;
}

void RenderJob::dropDeleted(const States& states)
{
    for (RenderPushIO* pushIO : mPushIOs)
    {
        auto& instances = pushIO->mInstances;
        for (auto it = instances.begin(); it != instances.end();)
        {
            if (states.getInstanceFromUid((*it)->mInstanceUid) == nullptr)
            {
                deleteObject(*it);
                it = instances.erase(it);
            }
            else
            {
                ++it;
            }
        }
    }
    for (auto it = mPushIOs.begin(); it != mPushIOs.end();)
    {
        if ((*it)->mInstances.empty())
        {
            deleteObject(*it);
            it = mPushIOs.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

void RenderJob::moveToStates(const map<std::uint32_t, GraphState*>& states)
{
    mPushCounts.clear();
    for (RenderPushIO* pushIO : mPushIOs)
        for (RenderPushIO::Instance* instance : pushIO->mInstances)
        {
            GraphState* state = states.at(instance->mInstanceUid);
            instance->mGraphState = state;
            for (RenderPushIO::Output& output : instance->mOutputs)
                output.mGraphState = state;
            // An instance is in the first batches of a job, one per push.
            ++mPushCounts[state->mUid];
        }
}

bool RenderJob::ProcessJobs::enqueue()
{
    if (mFirst == nullptr)
        return false;
    // Jobs already in the engine are pulled again from mFirst; something new must follow them.
    for (RenderJob* job = mFirst; job->needResume();)
    {
        job = job->mNextJob;
        if (job == nullptr)
            return false;
    }
    mLast = mFirst;
    for (RenderJob* current = mFirst; current != nullptr; current = current->mNextJob)
    {
        if (!current->enqueueProcess(*this))
            break;
    }
    return true;
}

void RenderJob::ProcessJobs::coverEngineWork()
{
    bool pastLast = false;
    for (RenderJob* job = mFirst; job != nullptr; job = job->mNextJob)
    {
        if (pastLast && job->needResume())
            mLast = job;
        if (job == mLast)
            pastLast = true;
    }
}

void RenderJob::ProcessJobs::pull(Computation& computation) const
{
    for (RenderJob* job = mFirst; job != nullptr; job = job->mNextJob)
    {
        job->pull(computation);
        if (job == mLast)
            break;
    }
}

} // namespace Details
} // namespace Parvora
