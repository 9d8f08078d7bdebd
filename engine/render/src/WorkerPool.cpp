/*
 * Runs `tasks` indexed tasks on the calling thread plus pool threads, which are started on demand
 * and kept until destruction. mRunMutex allows one run at a time. Each run bumps mGeneration to
 * wake the threads, which then claim indices from the shared mNextTask counter under mMutex. run
 * returns only after the thread count in mBusy falls to zero.
 */
#include "WorkerPool.h"

#include <algorithm>

namespace pvx::render {

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mExiting = true;
    }
    mWake.notify_all();
    for (std::thread& thread : mThreads)
        thread.join();
}

void WorkerPool::takeTasks(uint32_t worker)
{
    std::unique_lock<std::mutex> lock(mMutex);
    const std::function<void(uint32_t, uint32_t)>& task = *mTask;
    while (mNextTask < mTaskCount)
    {
        uint32_t index = mNextTask++;
        lock.unlock();
        task(index, worker);
        lock.lock();
    }
}

void WorkerPool::run(uint32_t workers, uint32_t tasks, const std::function<void(uint32_t, uint32_t)>& task)
{
    std::lock_guard<std::mutex> runLock(mRunMutex);
    // For example, 8 workers and 3 tasks give 3; 0 tasks give 1, and the loop below does nothing.
    workers = std::max(1u, std::min(workers, tasks));
    if (workers == 1)
    {
        for (uint32_t index = 0; index < tasks; ++index)
            task(index, 0);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mMutex);
        while (mThreads.size() + 1 < workers)
        {
            uint32_t worker = uint32_t(mThreads.size()) + 1;
            mThreads.emplace_back([this, worker] { work(worker); });
        }
        mTask = &task;
        mTaskCount = tasks;
        mNextTask = 0;
        mWorkers = workers;
        mBusy = workers - 1;
        ++mGeneration;
    }
    mWake.notify_all();
    takeTasks(0);
    std::unique_lock<std::mutex> lock(mMutex);
    mDone.wait(lock, [this] { return mBusy == 0; });
    mTask = nullptr;
}

void WorkerPool::work(uint32_t worker)
{
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;)
    {
        mWake.wait(lock, [&] { return mExiting || mGeneration != seen; });
        if (mExiting)
            return;
        seen = mGeneration;
        // Threads started by an earlier, larger run sit this one out, because mBusy counts only
        // workers - 1 threads.
        if (worker >= mWorkers)
            continue;
        lock.unlock();
        takeTasks(worker);
        lock.lock();
        if (--mBusy == 0)
            mDone.notify_all();
    }
}

} // namespace pvx::render
