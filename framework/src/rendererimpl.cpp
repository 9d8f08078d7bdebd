// The caller's side of the renderer: pushes, runs, cancels, waits, and the launch and exit of the
// render loop.

#include "rendererimpl.h"

#include <parvex/framework/renderer.h>

#include "duplicatejob.h"
#include "graphstate.h"
#include "loopthread.h"
#include "newobject.h"
#include "renderjob.h"
#include "states.h"

#include <memory>

namespace Parvora
{
namespace Details
{

RendererImpl::RendererImpl(const RenderOptions& options, void* engineLibrary)
    : mStates(mMutex), mEngine(options, engineLibrary), mCurrentJob(nullptr), mRenderState(NotRunning), mHold(false),
      mCancelPending(false), mForceRun(false), mExitRequested(false), mWaitingDone(false), mLaunched(false),
      mLaunchCount(0), mClaimedLaunch(0), mEnding(false), mCallbacks(nullptr), mJobCounter(0), mPendingRecoveries(0),
      mLoopActive(false), mReleaseRequested(false), mSwitches(0), mLaunchesBarred(false)
{
}

RendererImpl::~RendererImpl()
{
    abortInsideCallback("the renderer's destruction");
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mEnding = true;
        if (mCurrentJob != nullptr && mCurrentJob->cancel(true))
        {
            mCancelPending = true;
            mEngine.stop();
        }
    }
    // Ending the loop below hands the queued textures back.
    const std::unique_lock<std::mutex> caller = settle();
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStates.releaseRenderResults(mEngine.mInstanceUid);
    }
    exitRender(mCallbacks);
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
    std::lock_guard<std::mutex> caller(mCallerMutex);
    return pushLocked(instance);
}

void RendererImpl::push(const vector<shared_ptr<GraphInstance>>& instances)
{
    std::lock_guard<std::mutex> caller(mCallerMutex);
    for (const shared_ptr<GraphInstance>& instance : instances)
        if (instance)
            pushLocked(*instance);
}

bool RendererImpl::pushLocked(GraphInstance& instance)
{
    recoverFailedRuns();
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
    GraphState* state = nullptr;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        state = &mStates[instance];
    }
    return job->push(*state, instance);
}

unsigned int RendererImpl::run(unsigned int flags, std::size_t userData)
{
    const bool synchronous = (flags & Renderer::Run_Asynchronous) == 0;
    if (synchronous)
        refuseInsideCallback("Renderer::run without Run_Asynchronous");
    std::uint64_t launch = 0;
    unsigned int uid = 0;
    RenderCallbacks* callbacks = nullptr;
    {
        std::lock_guard<std::mutex> caller(mCallerMutex);
        uid = launchJob(flags, userData, launch);
        callbacks = mCallbacks;
    }
    // Outside the caller's lock: an integration may run the loop on this thread, and its callbacks
    // may call the renderer.
    if (launch != 0)
        launchRender(callbacks, launch);
    if (uid != 0 && synchronous)
    {
        waitRender();
        cleanup();
    }
    return uid;
}

unsigned int RendererImpl::launchJob(unsigned int flags, std::size_t userData, std::uint64_t& launch)
{
    cleanupLocked();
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
    {
        std::lock_guard<std::mutex> lock(mMutex);
        job->dropDeleted(mStates);
    }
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
            ((flags & Renderer::Run_PendingOnly) == 0 || j->mState != RenderJob::Computing))
            candidate = j;
        tail = j;
    }

    const bool recreates = (flags & (Renderer::Run_Replace | Renderer::Run_First)) != 0;
    if (recreates && candidate != nullptr)
    {
        // Every re-created job may end up in the failed list on the render thread, which must not
        // allocate there: room is made here, before anything changes.
        std::size_t chained = 0;
        for (RenderJob* j = candidate; j != nullptr; j = j->mNextJob)
            ++chained;
        mFailedJobs.reserve(mFailedJobs.size() + mRecreatedJobs.size() + chained);
    }
    if (recreates && candidate != nullptr && candidate->cancel(true))
    {
        mCancelPending = true;
        if ((flags & Renderer::Run_PendingOnly) == 0)
            mEngine.stop();
        const bool first = (flags & Renderer::Run_First) != 0;
        std::unique_ptr<OutputsFilter, deleter<OutputsFilter>> filter;
        if ((flags & Renderer::Run_Replace) != 0)
            filter.reset(newObject<OutputsFilter>(*job));
        DuplicateJob duplicate(job->mLinkGraphs, filter.get(), mStates);
        // Behind a job that runs first, the re-created pushes of an instance it pushes compute from
        // its values (of its last push of the instance).
        if (first)
            for (const RenderPushIO* pushIO : job->mPushIOs)
                for (const RenderPushIO::Instance* instance : pushIO->mInstances)
                    duplicate.mNewValues[instance->mInstanceUid] = &instance->mValues;
        if (!first)
            mJobs.pop_back();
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
    if ((flags & Renderer::Run_Asynchronous) == 0)
        mHold = false;
    if (!mHold)
        launch = wakeLoop();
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
    std::lock_guard<std::mutex> caller(mCallerMutex);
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
    RenderCallbacks* offeredTo = callbacks();
    std::unique_lock<std::mutex> lock(mMutex);
    mHold = false;
    // Also without a hold: a launch that failed left its jobs waiting for a loop.
    if (mCurrentJob == nullptr)
        return;
    const std::uint64_t launch = wakeLoop();
    lock.unlock();
    if (launch != 0)
        launchRender(offeredTo, launch);
}

void RendererImpl::finishWork()
{
    resume();
    waitRender();
    cleanup();
}

void RendererImpl::flush()
{
    refuseInsideCallback("Renderer::flush");
    finishWork();
    // The loop is idle: it hands back the textures whose results were dropped since its last
    // pass, on its own thread like every other engine call.
    RenderCallbacks* offeredTo = callbacks();
    std::unique_lock<std::mutex> lock(mMutex);
    // While a switch rebinds, its exit hands them back (or the new engine's loop does).
    if (!mEngine.mReleasePending.load() || !mLaunched || mLaunchesBarred)
        return;
    mReleaseRequested = true;
    const std::uint64_t launch = wakeLoop();
    lock.unlock();
    if (launch != 0)
        launchRender(offeredTo, launch);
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
        // Launched work and no loop: a launch was refused (maybe on another thread, after this call
        // found a loop claimed). Nobody else will launch one, so this call does.
        if (mCurrentJob != nullptr && !mHold && mRenderState == NotRunning && !mLoopActive && !mLaunchesBarred)
        {
            lock.unlock();
            RenderCallbacks* offeredTo = callbacks();
            lock.lock();
            if (const std::uint64_t launch = wakeLoop())
            {
                lock.unlock();
                launchRender(offeredTo, launch);
                lock.lock();
            }
            continue;
        }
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
    std::lock_guard<std::mutex> caller(mCallerMutex);
    mCallbacks = callbacks;
}

RenderCallbacks* RendererImpl::callbacks() const
{
    std::lock_guard<std::mutex> caller(mCallerMutex);
    return mCallbacks;
}

std::unique_lock<std::mutex> RendererImpl::settle()
{
    for (;;)
    {
        finishWork();
        std::unique_lock<std::mutex> caller(mCallerMutex);
        {
            // A run launched since (from another renderer's callback) is waited for again.
            std::lock_guard<std::mutex> lock(mMutex);
            if (mCurrentJob == nullptr && mRenderState != Rendering && !mReleaseRequested)
                return caller;
        }
    }
}

bool RendererImpl::switchEngineLibrary(void* engineLibrary)
{
    refuseInsideCallback("Renderer::switchEngineLibrary");
    const std::lock_guard<std::mutex> oneSwitch(mSwitchMutex);
    // Every launch from here until the switch returns runs: one the integration refuses goes to the
    // framework's own thread, so that the switch neither passes the refusal on nor waits for a loop
    // that nobody runs.
    struct Switching
    {
        explicit Switching(RendererImpl& renderer) : mRenderer(renderer)
        {
            std::lock_guard<std::mutex> lock(mRenderer.mMutex);
            ++mRenderer.mSwitches;
        }
        ~Switching()
        {
            std::lock_guard<std::mutex> lock(mRenderer.mMutex);
            --mRenderer.mSwitches;
        }
        RendererImpl& mRenderer;
    } switching(*this);
    // One step against launches: from the moment the loop is idle until the new library is bound,
    // no loop is launched. The caller's lock is held while the states go; a push made then (from
    // another renderer's callback) waits for that alone. Work launched later waits in the chain,
    // and the new engine computes it. Ending the loop hands the queued textures back.
    std::unique_lock<std::mutex> caller = settle();
    cleanupLocked();
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStates.releaseRenderResults(mEngine.mInstanceUid);
        clearStates();
        mLaunchesBarred = true;
    }
    return rebind(caller, engineLibrary);
}

bool RendererImpl::rebind(std::unique_lock<std::mutex>& caller, void* engineLibrary)
{
    struct Unbar
    {
        ~Unbar()
        {
            std::lock_guard<std::mutex> lock(mRenderer.mMutex);
            mRenderer.mLaunchesBarred = false;
            // A call that waits for work launched meanwhile may launch the loop from now on.
            mRenderer.mDoneCond.notify_all();
        }
        RendererImpl& mRenderer;
    };
    RenderCallbacks* offeredTo = mCallbacks;
    bool switched = false;
    {
        const Unbar unbar{*this};
        // The integration may run this loop on a thread where a callback of another renderer waits
        // for this lock (a push): the loop must not wait for it.
        caller.unlock();
        exitRender(offeredTo);
        switched = mEngine.switchLibrary(engineLibrary);
    }
    std::uint64_t launch = 0;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mCurrentJob != nullptr && !mHold)
            launch = wakeLoop();
    }
    // Still within the switch: a launch the integration refuses goes to the framework's thread.
    if (launch != 0)
        launchRender(callbacks(), launch);
    return switched;
}

void RendererImpl::clearStates()
{
    RenderJob* building = !mJobs.empty() && mJobs.back()->mState == RenderJob::Building ? mJobs.back() : nullptr;
    // The instances the job being built pushes keep their entries (with new graph states) and stay
    // plugged: one destroyed on another thread meanwhile marks its entry, and a later launch drops
    // its pushes.
    map<std::uint32_t, GraphState*> kept;
    if (building != nullptr)
    {
        building->dropDeleted(mStates);
        for (const RenderPushIO* pushIO : building->mPushIOs)
            for (const RenderPushIO::Instance* instance : pushIO->mInstances)
                kept.emplace(instance->mInstanceUid, nullptr);
    }
    mStates.clearExcept(kept);
    if (building != nullptr)
        building->moveToStates(kept);
}

EngineVersionInfo RendererImpl::getCurrentVersion() const
{
    return mEngine.getVersion();
}

void RendererImpl::forgetJob(RenderJob* job)
{
    std::unique_lock<std::mutex> lock(mMutex);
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
    lock.unlock();
    deleteObject(job);
}

void RendererImpl::cleanup()
{
    std::lock_guard<std::mutex> caller(mCallerMutex);
    cleanupLocked();
}

void RendererImpl::cleanupLocked()
{
    recoverFailedRuns();
    vector<RenderJob*> failed;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Instances destroyed since (maybe by a callback on the render thread) leave the table here.
        mStates.purge();
        // A copy, not a swap: the list keeps the room run() made, so that the render thread never
        // allocates when it files a failed re-created job.
        failed.assign(mFailedJobs.begin(), mFailedJobs.end());
        mFailedJobs.clear();
        for (RenderJob* job : failed)
            recoverFailedRun(*job);
    }
    for (RenderJob* job : failed)
        deleteObject(job);
    for (;;)
    {
        RenderJob* front = nullptr;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mJobs.empty() || !mJobs.front()->mRetired)
                return;
            front = mJobs.front();
            // Failed after the recovery above.
            recoverFailedRun(*front);
        }
        mJobs.pop_front();
        deleteObject(front);
    }
}

std::uint64_t RendererImpl::wakeLoop()
{
    if (mRenderState == Waiting)
        mWakeCond.notify_one();
    return mRenderState == NotRunning && !mLaunchesBarred ? claimLaunch() : 0;
}

std::uint64_t RendererImpl::claimLaunch()
{
    if (mLoopActive)
        return 0;
    mLoopActive = true;
    mClaimedLaunch = ++mLaunchCount;
    return mClaimedLaunch;
}

void RendererImpl::launchRender(RenderCallbacks* callbacks, std::uint64_t launch)
{
    try
    {
        if (callbacks != nullptr && callbacks->runRenderProcess(&RendererImpl::renderProcess, this))
            return;
    }
    catch (...)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const bool mustRun = mExitRequested || mEnding || mSwitches > 0;
        // A claim that is no longer this launch's was taken by a loop before the exception came
        // here: the integration's call of this offer, made before it threw, or a late call for an
        // earlier launch given back (see rendercallbacks.h). That loop runs this launch's work; a
        // claim held now is a later launch's, whose offer stands. An exit, a switch or the end goes
        // on with the loop; any other caller hears of the exception, computed run or not.
        if (mClaimedLaunch != launch)
        {
            if (mustRun)
                return;
            throw;
        }
        // A loop that must run goes to the framework's own thread.
        if (!mustRun)
        {
            // The claim goes back: the next run, resume or flush launches the loop again, and so
            // does a call waiting for the loop meanwhile.
            giveBackClaim();
            throw;
        }
    }
    try
    {
        startThread(launch);
    }
    catch (...)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mClaimedLaunch == launch)
            giveBackClaim();
        throw;
    }
}

void RendererImpl::giveBackClaim()
{
    mClaimedLaunch = 0;
    mLoopActive = false;
    // The textures stay queued for the next loop; a switch or the renderer's end waits for no
    // release that no loop will make.
    mReleaseRequested = false;
    // Whoever waits tests again: for launched work, it launches the loop.
    mDoneCond.notify_all();
}

void RendererImpl::startThread(std::uint64_t launch)
{
    std::unique_lock<std::mutex> lock(mMutex);
    // While a launch is claimed no framework loop runs (a running one keeps mLoopActive until it
    // ends after an exit), so a thread still held here is one whose loop has ended: it is joined.
    // A late loop call may take this launch meanwhile; then no thread is started.
    while (mClaimedLaunch == launch && mThread.joinable())
    {
        std::thread ended;
        ended.swap(mThread);
        lock.unlock();
        ended.join();
        lock.lock();
    }
    if (mClaimedLaunch != launch)
        return;
    // Made under the mutex the loop takes first: it cannot end, nor another loop be launched,
    // before it is stored. The claim is the thread's from now on, so no late call takes it.
    mThread = std::thread(&RendererImpl::renderThread, this);
    mClaimedLaunch = 0;
}

void RendererImpl::exitRender(RenderCallbacks* callbacks)
{
    std::uint64_t launch = 0;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // A loop that runs, is claimed or has run (the engine may hold a context) releases the
        // engine on its own thread and ends.
        mExitRequested = mLoopActive || mLaunched;
        if (mExitRequested)
        {
            if (mRenderState == Waiting)
                mWakeCond.notify_one();
            launch = claimLaunch();
        }
    }
    if (launch != 0)
        launchRender(callbacks, launch);
    std::thread ended;
    {
        std::unique_lock<std::mutex> lock(mMutex);
        while (mExitRequested)
        {
            mWaitingDone = true;
            mDoneCond.wait(lock);
            mWaitingDone = false;
        }
        mLaunched = false;
        ended.swap(mThread);
    }
    if (ended.joinable())
        ended.join();
}

} // namespace Details
} // namespace Parvora
