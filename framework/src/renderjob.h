#pragma once

// A render job: the graph-instance pushes made between two runs, launched into the renderer's
// active chain and computed by the render thread.

#include <parvex/framework/memory.h>

#include "linkgraphs.h"
#include "renderpushio.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Parvora
{

class GraphInstance;
class RenderCallbacks;

namespace Details
{

class Computation;
class DuplicateJob;
class Engine;
class GraphState;
class OutputsFilter;
class States;

class RenderJob
{
public:
    enum State
    {
        Building = 0,
        Pending = 1,
        Computing = 2,
        Done = 3
    };

    // The span of chain jobs one render pass enqueues and pulls.
    class ProcessJobs
    {
    public:
        explicit ProcessJobs(RenderJob* job)
            : mFirst(job), mLast(job), mNeedLink(false), mLinkJob(nullptr), mEnqueuedAny(false)
        {
        }
        // False when nothing new can be enqueued. With the renderer's mutex held.
        bool enqueue();
        // Widens the span over every later job that still has work in the engine: a pass that
        // flushes the engine must pull them all again, or their work would be lost.
        void coverEngineWork();
        void pull(Computation& computation) const;

        RenderJob* mFirst;
        RenderJob* mLast;
        bool mNeedLink;
        // The job whose batches need the link (the span's last).
        RenderJob* mLinkJob;
        // Some batch was enqueued by this span.
        bool mEnqueuedAny;
    };

    RenderJob(unsigned int uid, RenderCallbacks* callbacks);
    // Re-creates a cancelled job (same uid and user value) from its outputs still wanted; the batches
    // of it that failed are not re-created.
    RenderJob(const RenderJob& source, DuplicateJob& duplicate, RenderCallbacks* callbacks);
    RenderJob(const RenderJob&) = delete;
    RenderJob& operator=(const RenderJob&) = delete;
    ~RenderJob();

    bool push(GraphState& state, const GraphInstance& instance);
    void snapshotStates(const States& states);
    void activate(RenderJob* previous);
    bool cancel(bool chain);
    void fill(OutputsFilter& filter) const;
    // Pulls the job's enqueued batches into the computation; a cancelled job is not pulled.
    void pull(Computation& computation);
    bool isComplete() const;
    // With the renderer's mutex held: enqueues the batches it can into the span (none of a cancelled
    // job, which computes nothing and needs no link); false when the span ends here.
    bool enqueueProcess(ProcessJobs& span);
    std::size_t firstNonComplete() const;
    // Not cancelled, and its first incomplete batch was handed to the engine: the job has work
    // there, which a pass that flushes the engine must pull again.
    bool needResume() const;
    // Drops the pushes of graph instances that are no longer in the state table.
    void dropDeleted(const States& states);
    // A job being built: its pushes move to the given graph states (by instance uid), the state
    // table having been cleared (an engine switch). Each push keeps the values it carries.
    void moveToStates(const map<std::uint32_t, GraphState*>& states);

    std::uint32_t mUid;
    std::uint64_t mUserData;
    std::atomic<State> mState;
    std::atomic<bool> mCanceled;
    std::atomic<RenderJob*> mNextJob;
    vector<RenderPushIO*> mPushIOs;
    map<std::uint32_t, std::uint32_t> mPushCounts;
    LinkGraphs mLinkGraphs;
    RenderCallbacks* mCallbacks;
    Engine* mEngine;
    // Made by a cancelling run; lives in the chain only (the renderer frees it once passed).
    bool mRecreated;
    // The render loop has moved past the job: nothing of the loop reaches it any more.
    bool mRetired;
    // Some of its batches were abandoned (their link or their pass failed): they computed nothing
    // and their outputs must be computed again.
    std::atomic<bool> mWorkAbandoned;
    // A computed result could not be stored: its outputs must be computed again.
    std::atomic<bool> mResultsLost;
    // Render thread: the run was reported failed (once per run uid, whatever failed; a re-created
    // job keeps it).
    bool mFailureReported;
    // Guarded by the renderer's mutex: the job failed and the caller's side has not yet made the
    // outputs it could not compute dirty again.
    bool mRecoverPending;
};

} // namespace Details
} // namespace Parvora
