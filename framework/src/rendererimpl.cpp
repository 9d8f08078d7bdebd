#include "rendererimpl.h"

#include "computation.h"
#include "duplicatejob.h"
#include "newobject.h"
#include "renderjob.h"

#include <algorithm>
#include <memory>

namespace Parvora
{
namespace Details
{

RendererImpl::RendererImpl(const RenderOptions& options, void* engineLibrary)
    : mEngine(options, engineLibrary), mCurrentJob(nullptr), mRenderState(NotRunning), mHold(false),
      mCancelPending(false), mForceRun(false), mExitRequested(false), mWaitingDone(false), mLaunched(false),
      mCallbacks(nullptr), mJobCounter(0), mLoopActive(false), mReleaseRequested(false)
{
}

RendererImpl::~RendererImpl()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mCurrentJob != nullptr && mCurrentJob->cancel(true))
        {
            mCancelPending = true;
            mEngine.stop();
        }
    }
    // Ending the loop below hands the queued textures back.
    finishWork();
    mStates.releaseRenderResults(mEngine.mInstanceUid);
    exitRender();
    // A job never launched gives its outputs back to their instances.
    if (!mJobs.empty() && mJobs.back()->mState == RenderJob::Building)
    {
        forgetJob(mJobs.back());
        mJobs.pop_back();
    }
    for (RenderJob* job : mJobs)
        deleteObject(job);
    mJobs.clear();
    for (RenderJob* job : mRecreatedJobs)
        deleteObject(job);
    mRecreatedJobs.clear();
    for (RenderJob* job : mFailedJobs)
        deleteObject(job);
    mFailedJobs.clear();
}

bool RendererImpl::push(GraphInstance& instance)
{
    RenderJob* job = nullptr;
    if (!mJobs.empty() && mJobs.back()->mState == RenderJob::Building)
    {
        job = mJobs.back();
    }
    else
    {
        std::unique_ptr<RenderJob, deleter<RenderJob>> made(newObject<RenderJob>(++mJobCounter, mCallbacks));
        mJobs.push_back(made.get());
        job = made.release();
    }
    return job->push(mStates[instance], instance);
}

unsigned int RendererImpl::run(unsigned int flags, std::size_t userData)
{
    cleanup();
    RenderJob* job = nullptr;
    if (mForceRun.exchange(false))
    {
        // A launched job is never launched again: a forced run without a building job makes one.
        if (mJobs.empty() || mJobs.back()->mState != RenderJob::Building)
        {
            std::unique_ptr<RenderJob, deleter<RenderJob>> made(newObject<RenderJob>(++mJobCounter, mCallbacks));
            mJobs.push_back(made.get());
            made.release();
        }
        job = mJobs.back();
    }
    else
    {
        if (mJobs.empty() || mJobs.back()->mState != RenderJob::Building || mJobs.back()->mPushIOs.empty())
            return 0;
        job = mJobs.back();
    }
    job->dropDeleted(mStates);
    job->snapshotStates(mStates);
    job->mUserData = userData;
    const unsigned int uid = job->mUid;
    RenderJob* head = job;

    std::unique_lock<std::mutex> lock(mMutex);
    RenderJob* candidate = nullptr;
    RenderJob* tail = nullptr;
    for (RenderJob* j = mCurrentJob; j != nullptr; j = j->mNextJob)
    {
        if (candidate == nullptr && !j->mCanceled && j->mState != RenderJob::Done &&
            ((flags & 0x8u) == 0 || j->mState != RenderJob::Computing))
            candidate = j;
        tail = j;
    }

    if ((flags & 0x6u) != 0 && candidate != nullptr)
    {
        // Every re-created job may end up in the failed list on the render thread, which must not
        // allocate there: room is made here, before anything changes.
        std::size_t chained = 0;
        for (RenderJob* j = candidate; j != nullptr; j = j->mNextJob)
            ++chained;
        mFailedJobs.reserve(mFailedJobs.size() + mRecreatedJobs.size() + chained);
    }
    if ((flags & 0x6u) != 0 && candidate != nullptr && candidate->cancel(true))
    {
        mCancelPending = true;
        if ((flags & 0x8u) == 0)
            mEngine.stop();
        const bool first = (flags & 0x4u) != 0;
        std::unique_ptr<OutputsFilter, deleter<OutputsFilter>> filter;
        if ((flags & 0x2u) != 0)
            filter.reset(newObject<OutputsFilter>(*job));
        DuplicateJob duplicate(job->mLinkGraphs, filter.get(), mStates, first);
        if (!first)
            mJobs.pop_back();
        for (RenderJob* j = candidate; j != nullptr; j = j->mNextJob)
            j->prependRevertedDelta(duplicate);
        RenderJob* lastKept = nullptr;
        for (RenderJob* j = candidate; j != nullptr; j = j->mNextJob)
        {
            std::unique_ptr<RenderJob, deleter<RenderJob>> recreated(newObject<RenderJob>(*j, duplicate, mCallbacks));
            if (recreated->mPushIOs.empty())
                continue;
            mRecreatedJobs.push_back(recreated.get());
            RenderJob* kept = recreated.release();
            if (lastKept != nullptr)
                kept->activate(lastKept);
            else if (first)
                kept->activate(job);
            else
            {
                head = kept;
                kept->mState = RenderJob::Pending;
            }
            lastKept = kept;
            if (j == tail)
                break;
        }
        if (!first)
        {
            mJobs.push_back(job);
            if (head != job)
                job->activate(lastKept);
        }
    }

    head->activate(tail);
    if (mCurrentJob == nullptr && head->mState == RenderJob::Pending)
        mCurrentJob = head;
    if ((flags & 0x1u) == 0)
        mHold = false;
    bool launch = false;
    if (!mHold)
    {
        launch = wakeLoop();
    }
    lock.unlock();
    if (launch)
        launchRender();

    if ((flags & 0x1u) == 0)
    {
        waitRender();
        cleanup();
    }
    return uid;
}

bool RendererImpl::cancel(unsigned int runUid)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mCurrentJob == nullptr)
        return false;
    bool canceled = false;
    if (runUid == 0)
    {
        canceled = mCurrentJob->cancel(true);
    }
    else
    {
        // A re-created job carries the uid of the cancelled one: the live one is meant.
        RenderJob* found = nullptr;
        for (RenderJob* j = mCurrentJob; j != nullptr; j = j->mNextJob)
        {
            if (j->mUid != runUid)
                continue;
            if (found == nullptr || (found->mCanceled && !j->mCanceled))
                found = j;
        }
        if (found == nullptr)
            return false;
        canceled = found->cancel(false);
    }
    if (canceled)
    {
        mCancelPending = true;
        mEngine.stop();
    }
    return canceled;
}

bool RendererImpl::isPending(unsigned int runUid) const
{
    for (auto j = mJobs.rbegin(); j != mJobs.rend(); ++j)
    {
        if ((*j)->mUid != runUid)
            continue;
        const RenderJob::State state = (*j)->mState;
        return (state == RenderJob::Pending || state == RenderJob::Computing) && !(*j)->mCanceled;
    }
    return false;
}

void RendererImpl::hold()
{
    mHold = true;
    mEngine.stop();
}

void RendererImpl::resume()
{
    std::unique_lock<std::mutex> lock(mMutex);
    if (!mHold)
        return;
    mHold = false;
    if (mCurrentJob == nullptr)
        return;
    const bool launch = wakeLoop();
    lock.unlock();
    if (launch)
        launchRender();
}

void RendererImpl::finishWork()
{
    resume();
    waitRender();
    cleanup();
}

void RendererImpl::flush()
{
    finishWork();
    // The loop is idle: it hands back the textures whose results were dropped since its last
    // pass, on its own thread like every other engine call.
    std::unique_lock<std::mutex> lock(mMutex);
    if (!mEngine.mReleasePending.load() || !mLaunched)
        return;
    mReleaseRequested = true;
    const bool launch = wakeLoop();
    lock.unlock();
    if (launch)
        launchRender();
    lock.lock();
    while (mReleaseRequested)
    {
        mWaitingDone = true;
        mDoneCond.wait(lock);
        mWaitingDone = false;
    }
}

void RendererImpl::waitRender()
{
    std::unique_lock<std::mutex> lock(mMutex);
    while (busy())
    {
        mWaitingDone = true;
        mDoneCond.wait(lock);
        mWaitingDone = false;
    }
}

bool RendererImpl::busy() const
{
    return mRenderState == Rendering || (mCurrentJob != nullptr && !mHold);
}

void RendererImpl::setOptions(const RenderOptions& options)
{
    mForceRun = !mEngine.setOptions(options);
}

void RendererImpl::setRenderCallbacks(RenderCallbacks* callbacks)
{
    mCallbacks = callbacks;
}

bool RendererImpl::switchEngineLibrary(void* engineLibrary)
{
    // Ending the loop below hands the queued textures back.
    finishWork();
    // A job still being built refers to graph states that are about to go.
    if (!mJobs.empty() && mJobs.back()->mState == RenderJob::Building)
    {
        forgetJob(mJobs.back());
        mJobs.pop_back();
    }
    mStates.releaseRenderResults(mEngine.mInstanceUid);
    mStates.clear();
    exitRender();
    return mEngine.switchLibrary(engineLibrary);
}

EngineVersionInfo RendererImpl::getCurrentVersion() const
{
    return mEngine.getVersion();
}

void RendererImpl::forgetJob(RenderJob* job)
{
    for (RenderPushIO* pushIO : job->mPushIOs)
        for (const RenderPushIO::Instance* instance : pushIO->mInstances)
        {
            if (mStates.getInstanceFromUid(instance->mInstanceUid) == nullptr)
                continue;
            for (const RenderPushIO::Output& output : instance->mOutputs)
            {
                output.mOutputInstance->flagAsDirty();
                output.mRenderToken->canceled();
            }
        }
    deleteObject(job);
}

void RendererImpl::cleanup()
{
    vector<RenderJob*> failed;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // A copy, not a swap: the list keeps the room run() made, so that the render thread never
        // allocates when it files a failed re-created job.
        failed.assign(mFailedJobs.begin(), mFailedJobs.end());
        mFailedJobs.clear();
    }
    for (RenderJob* job : failed)
    {
        if (job->mLinkFailed)
            recoverFailedJob(*job);
        else
            reflagOutputs(*job);
        deleteObject(job);
    }
    for (;;)
    {
        RenderJob* front = nullptr;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mJobs.empty() || !mJobs.front()->mRetired)
                return;
            front = mJobs.front();
        }
        mJobs.pop_front();
        if (front->mLinkFailed)
            recoverFailedJob(*front);
        else if (front->mResultsLost)
            reflagOutputs(*front);
        deleteObject(front);
    }
}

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

void RendererImpl::recordEngineValues(const RenderJob& job)
{
    for (const RenderPushIO* pushIO : job.mPushIOs)
    {
        if (pushIO->isAbandoned())
            continue;
        for (const RenderPushIO::Instance* instance : pushIO->mInstances)
            instance->mGraphState->applyToEngine(instance->mDeltaState);
    }
}

bool RendererImpl::wakeLoop()
{
    if (mRenderState == Waiting)
        mWakeCond.notify_one();
    return mRenderState == NotRunning && claimLaunch();
}

bool RendererImpl::claimLaunch()
{
    if (mLoopActive)
        return false;
    mLoopActive = true;
    return true;
}

void RendererImpl::launchRender()
{
    mLaunched = true;
    if (mCallbacks != nullptr && mCallbacks->runRenderProcess(&RendererImpl::renderProcess, this))
        return;
    // A loop that ended (after an exit) has left its thread to be joined.
    if (mThread.joinable())
        mThread.join();
    try
    {
        mThread = std::thread(&RendererImpl::renderThread, this);
    }
    catch (...)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLoopActive = false;
        throw;
    }
}

void RendererImpl::exitRender()
{
    bool launch = false;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mExitRequested = mRenderState != NotRunning || mLaunched;
        if (mExitRequested)
        {
            if (mRenderState == Waiting)
                mWakeCond.notify_one();
            launch = claimLaunch();
        }
    }
    if (launch)
        launchRender();
    {
        std::unique_lock<std::mutex> lock(mMutex);
        while (mExitRequested)
        {
            mWaitingDone = true;
            mDoneCond.wait(lock);
            mWaitingDone = false;
        }
    }
    mLaunched = false;
    if (mThread.joinable())
        mThread.join();
}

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
        recordEngineValues(*job);
        job->mRetired = true;
        if (job->mRecreated)
        {
            mRecreatedJobs.erase(std::find(mRecreatedJobs.begin(), mRecreatedJobs.end(), job));
            // The caller's side recovers a failed job's states before it goes.
            if (job->mLinkFailed || job->mResultsLost)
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
    std::unique_lock<std::mutex> lock(mMutex);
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
        if (!mExitRequested && !mHold && mCurrentJob != nullptr)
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
        const bool enqueued = span.enqueue();
        if (span.mNeedLink && !mEngine.link(span.mFirst, span.mLast))
        {
            abandonSpan(span.mFirst, span.mLast);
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

void RendererImpl::reportFailed(const RenderJob& job, const char* reason)
{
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
            job->mLinkFailed = true;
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

void RendererImpl::reportSpan(const RenderJob::ProcessJobs& span, const char* reason, bool linkFailedOnly)
{
    for (RenderJob* job = span.mFirst; job != nullptr; job = job->mNextJob)
    {
        if (!linkFailedOnly || job->mLinkFailed)
            reportFailed(*job, reason);
        if (job == span.mLast)
            break;
    }
}

} // namespace Details
} // namespace Parvora
