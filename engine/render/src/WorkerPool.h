#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pvx::render {

// Threads that share out numbered tasks. The calling thread works too (as worker 0), so a
// pool of n workers starts n - 1 threads, when first asked for them. One run at a time.
class WorkerPool
{
public:
    WorkerPool() = default;
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Calls task(index, worker) once for every index below `tasks`, on at most `workers`
    // workers (worker below `workers`), and returns when all calls have returned. A task
    // must not throw.
    void run(uint32_t workers, uint32_t tasks, const std::function<void(uint32_t, uint32_t)>& task);

private:
    void work(uint32_t worker);
    void takeTasks(uint32_t worker);

    std::mutex mRunMutex; // one run at a time
    std::mutex mMutex;    // guards what follows
    std::condition_variable mWake, mDone;
    std::vector<std::thread> mThreads;
    const std::function<void(uint32_t, uint32_t)>* mTask = nullptr;
    uint64_t mGeneration = 0;
    uint32_t mWorkers = 0;
    uint32_t mTaskCount = 0;
    uint32_t mNextTask = 0;
    uint32_t mBusy = 0; // threads still working on the current run
    bool mExiting = false;
};

} // namespace pvx::render
