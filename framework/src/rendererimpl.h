#pragma once

// The renderer's implementation: state table, engine binding, job queue, active chain and the
// render loop. The caller's side is in rendererimpl.cpp, the render thread's loop in renderloop.cpp,
// and the recovery of jobs the loop could not finish in renderrecovery.cpp.

#include <parvex/framework/graphinstance.h>
#include <parvex/framework/memory.h>
#include <parvex/framework/rendercallbacks.h>
#include <parvex/framework/renderoptions.h>

#include "engine.h"
#include "renderjob.h"
#include "states.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

namespace Parvora
{
namespace Details
{

class RenderJob;

class RendererImpl
{
public:
    enum RenderState
    {
        NotRunning = 0,
        Waiting = 1,
        Rendering = 2
    };

    RendererImpl(const RenderOptions& options, void* engineLibrary);
    RendererImpl(const RendererImpl&) = delete;
    RendererImpl& operator=(const RendererImpl&) = delete;
    ~RendererImpl();

    bool push(GraphInstance& instance);
    // Every instance in one step: a concurrent run launches all of them or none.
    void push(const vector<shared_ptr<GraphInstance>>& instances);
    unsigned int run(unsigned int flags, std::size_t userData);
    bool cancel(unsigned int runUid);
    bool isPending(unsigned int runUid) const;
    void hold();
    void resume();
    void flush();
    void waitRender();
    void setOptions(const RenderOptions& options);
    void setRenderCallbacks(RenderCallbacks* callbacks);
    bool switchEngineLibrary(void* engineLibrary);
    EngineVersionInfo getCurrentVersion() const;

    // Entry points of the render loop: unthreaded (a host thread) and threaded.
    static void renderProcess(void* renderer);
    static void renderThread(RendererImpl* renderer);

    // One engine switch at a time: a switch lets the caller's lock go while the loop releases the
    // engine. Taken before mCallerMutex; never inside a callback (a switch is refused there).
    std::mutex mSwitchMutex;
    // Serialises the caller's side: the renderer's calls change the job list, the job being built
    // and the state table, and a callback on the render thread may push and launch runs while the
    // caller's thread does. Taken before mMutex, and never by the render thread but inside a
    // callback's call. Held while waiting for the loop only by the destruction, once the loop has
    // nothing to compute (it then runs no callback).
    mutable std::mutex mCallerMutex;
    // Made first and destroyed last: the state table refers to it.
    mutable std::mutex mMutex;
    // Changed on the caller's side only, under mMutex; an instance destroyed on another thread
    // marks its entry under mMutex (see States).
    States mStates;
    Engine mEngine;
    // Guarded by mCallerMutex.
    deque<RenderJob*> mJobs;
    // Guarded by mMutex.
    RenderJob* mCurrentJob;
    RenderState mRenderState;
    std::atomic<bool> mHold;
    std::atomic<bool> mCancelPending;
    std::atomic<bool> mForceRun;
    bool mExitRequested;
    bool mWaitingDone;
    // A loop has run since the last exit (the engine may hold a context). Guarded by mMutex.
    bool mLaunched;
    // Every launch is known by its number, counted from 1 (mLaunchCount is the last one given), so
    // that what befalls one launch (an offer's exception) touches no other. mClaimedLaunch is the
    // launch that is claimed and that no loop has taken yet, 0 when none: a loop the integration
    // calls takes it when it begins, the framework's thread when it is started. Guarded by mMutex.
    std::uint64_t mLaunchCount;
    std::uint64_t mClaimedLaunch;
    // The renderer is being destroyed. Guarded by mMutex.
    bool mEnding;
    std::condition_variable mWakeCond;
    std::condition_variable mDoneCond;
    // The framework's own render thread. Guarded by mMutex; joined outside it, once moved out.
    std::thread mThread;
    // Guarded by mCallerMutex.
    RenderCallbacks* mCallbacks;
    std::uint32_t mJobCounter;
    // Re-created jobs still alive (they are in the chain only). Guarded by mMutex.
    vector<RenderJob*> mRecreatedJobs;
    // Re-created jobs that failed, passed by the loop and waiting for the caller's side to make their
    // outputs dirty again. Guarded by mMutex.
    vector<RenderJob*> mFailedJobs;
    // Jobs that failed and whose outputs the caller's side has not made dirty again yet.
    std::atomic<int> mPendingRecoveries;
    // A render loop runs or is about to: no second one is launched. Guarded by mMutex.
    bool mLoopActive;
    // The caller asks the loop to hand back the queued textures on its thread; set only while a
    // loop runs or is claimed. Guarded by mMutex.
    bool mReleaseRequested;
    // Engine switches under way (from when one starts to wait for the loop until it returns): a
    // launch the integration refuses meanwhile goes to the framework's own thread. Guarded by mMutex.
    int mSwitches;
    // An engine switch ends the loop and binds the new library: no loop is launched until it has,
    // and work launched meanwhile waits in the chain for the loop the switch launches then. Guarded
    // by mMutex.
    bool mLaunchesBarred;

private:
    // With mCallerMutex held.
    bool pushLocked(GraphInstance& instance);
    // The callbacks, read under mCallerMutex.
    RenderCallbacks* callbacks() const;
    // Waits until the loop is idle with nothing launched, and answers with mCallerMutex held, so
    // that nothing is launched until the caller lets it go.
    std::unique_lock<std::mutex> settle();
    // With both mutexes held: drops every graph state. A job still being built keeps its pushes:
    // they move to new graph states of their instances.
    void clearStates();
    // With mCallerMutex held: launches the job being built (see run); answers its uid, 0 when
    // nothing was launched, and in `launch` the render loop's launch the caller must make (0: none).
    unsigned int launchJob(unsigned int flags, std::size_t userData, std::uint64_t& launch);
    // Resumes the loop, waits until it is idle and frees the jobs it has passed.
    void finishWork();
    // Frees the finished jobs the render loop has passed.
    void cleanup();
    // The same, with mCallerMutex held.
    void cleanupLocked();
    // Drops a job that was never launched; its outputs are computed by a later job.
    void forgetJob(RenderJob* job);
    // Caller's side, with mCallerMutex held: the outputs that failed jobs could not compute (on
    // live instances) are made dirty again, so that the next push asks for them.
    void recoverFailedRuns();
    // With mMutex held: the same for one job, when it waits for it.
    void recoverFailedRun(RenderJob& job);
    // With mMutex held: true while the render loop has work or works.
    bool busy() const;
    // With mMutex held: claims a launch and answers its number; 0 when a loop is launched already.
    std::uint64_t claimLaunch();
    // With mMutex held: wakes a waiting loop; when no loop runs, claims a launch that the caller,
    // once it has unlocked, must make, and answers its number (else 0). Nothing is claimed while
    // launches are barred.
    std::uint64_t wakeLoop();
    // Makes the claimed launch numbered `launch`: offered to the callbacks' runRenderProcess (when
    // callbacks are given), else the loop runs on the framework's own thread, unless a loop has
    // taken the claim meanwhile (a late call for an earlier launch given back). An exception gives
    // that claim back and goes to the caller, but for a loop that must run (an exit, during an
    // engine switch, the renderer's end): the framework's thread takes it. A claim already taken by
    // a loop (the integration's call of this offer, begun before it threw, or a late call for an
    // earlier launch) stays taken, and so does a later launch's claim: that loop runs this launch's
    // work, and the exception goes to the caller all the same, unless a loop had to run.
    void launchRender(RenderCallbacks* callbacks, std::uint64_t launch);
    // With mMutex held: the claimed launch made no loop. Every waiting call is told: a flush waits for
    // no textures that no loop will hand back, and a call that waits for launched work launches the
    // loop itself.
    void giveBackClaim();
    // Ends the old engine's loop and binds the new library (the caller's lock is let go: the loop
    // that releases the engine may wait for a callback that pushes on this renderer), then launches
    // the loop for work launched meanwhile.
    bool rebind(std::unique_lock<std::mutex>& caller, void* engineLibrary);
    // Starts the framework's own thread for the claimed launch numbered `launch` and hands it the
    // claim; starts nothing when a loop has taken that claim. A thread whose loop has ended is
    // joined first; a thread whose loop runs is never joined nor replaced.
    void startThread(std::uint64_t launch);
    // With mCallerMutex held and the loop settled: the loop releases the engine and ends.
    void exitRender(RenderCallbacks* callbacks);
    void renderLoop(bool threaded);
    // Render thread: one pass over the chain from head; answers the next head and the last job
    // the pass found complete.
    RenderJob* processJob(RenderJob* head, RenderJob*& lastDone);
    // With mMutex held: marks the jobs from the current head up to (not including) the new one
    // as passed, and frees the re-created ones.
    void retireUpTo(RenderJob* newHead);
    // Link failed: the span's batches that had not reached the engine compute nothing and their
    // outputs stay dirty; batches already in the old handle go on, unless the engine's queue was
    // flushed (a failed pass), which abandons them all.
    void abandonSpan(RenderJob* first, RenderJob* last, bool engineFlushed = false);
    // An exception left the pass: the engine drops the span's work, its jobs compute nothing more
    // (their outputs stay dirty, as after a failed link) and each run is reported failed.
    void failSpan(RenderJob::ProcessJobs& span, const char* reason);
    // With mMutex held: marks the span's complete jobs done, up to the first incomplete one (the
    // next head, answered); marks those that lost a result.
    RenderJob* finishComplete(const RenderJob::ProcessJobs& span, RenderJob*& lastDone);
    // The job failed on the render thread: the caller's side is asked to make the outputs it could
    // not compute dirty again, then its callbacks are told, once per run.
    void reportFailed(RenderJob& job, const char* reason);
    // The same for every job of the span, or only those some of whose work was abandoned.
    void reportSpan(const RenderJob::ProcessJobs& span, const char* reason, bool abandonedOnly);
};

} // namespace Details
} // namespace Parvora
