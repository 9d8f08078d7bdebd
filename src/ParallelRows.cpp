#include "ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Helper threads besides the caller, at most one per other core: a copy is bound by memory
// bandwidth, which more cores draw more of, and it lasts a fraction of a millisecond.
constexpr unsigned kMaxHelpers = 7;

// The end of the block that begins at row begin, without passing rows.
unsigned blockEnd(unsigned begin, unsigned rows, unsigned blockRows)
{
    return rows - begin > blockRows ? begin + blockRows : rows;
}

unsigned blockCount(unsigned rows, unsigned blockRows)
{
    return rows / blockRows + (rows % blockRows != 0);
}

// Set once the pool is gone at exit: later calls do their blocks on the caller's thread.
std::atomic<bool> gPoolClosed{false};

class RowPool {
public:
    RowPool()
    {
        const unsigned cores = std::thread::hardware_concurrency();
        const unsigned helpers = cores > 1 ? std::min(kMaxHelpers, cores - 1) : 0;
        for (unsigned i = 0; i < helpers; ++i) {
            try {
                mThreads.emplace_back(&RowPool::helper, this);
            } catch (const std::system_error&) {
                break; // fewer helpers: the caller takes the blocks that are left
            }
        }
    }

    ~RowPool()
    {
        gPoolClosed = true;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mExiting = true;
        }
        mWake.notify_all();
        for (std::thread& thread : mThreads)
            thread.join();
    }

    RowPool(const RowPool&) = delete;
    RowPool& operator=(const RowPool&) = delete;

    void run(unsigned rows, unsigned blockRows, const std::function<void(unsigned, unsigned)>& work)
    {
        std::lock_guard<std::mutex> call(mCallMutex);
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mWork = &work;
            mRows = rows;
            mBlockRows = blockRows;
            mNext.store(0, std::memory_order_relaxed);
            ++mGeneration;
        }
        // One helper is woken here and each woken helper wakes the next, so that the caller
        // does not spend its time waking them all before taking its first block.
        mWake.notify_one();
        takeBlocks(work, rows, blockRows);
        {
            // No helper starts on this call from here on; those inside finish their block.
            std::lock_guard<std::mutex> lock(mMutex);
            mWork = nullptr;
        }
        while (mInside.load(std::memory_order_acquire) != 0)
            std::this_thread::yield();
    }

private:
    void takeBlocks(const std::function<void(unsigned, unsigned)>& work, unsigned rows, unsigned blockRows)
    {
        const unsigned blocks = blockCount(rows, blockRows);
        for (;;) {
            const unsigned block = mNext.fetch_add(1, std::memory_order_relaxed);
            if (block >= blocks)
                return;
            work(block * blockRows, blockEnd(block * blockRows, rows, blockRows));
        }
    }

    void helper()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        unsigned long seen = mGeneration;
        for (;;) {
            mWake.wait(lock, [&] { return mExiting || mGeneration != seen; });
            if (mExiting)
                return;
            seen = mGeneration;
            if (mWork == nullptr)
                continue; // came too late: that call is over
            const std::function<void(unsigned, unsigned)>& work = *mWork;
            const unsigned rows = mRows, blockRows = mBlockRows;
            mInside.fetch_add(1, std::memory_order_relaxed);
            lock.unlock();
            if (mNext.load(std::memory_order_relaxed) < blockCount(rows, blockRows))
                mWake.notify_one();
            takeBlocks(work, rows, blockRows);
            mInside.fetch_sub(1, std::memory_order_release);
            lock.lock();
        }
    }

    std::mutex mCallMutex;
    std::mutex mMutex;
    std::condition_variable mWake;
    bool mExiting = false;
    unsigned long mGeneration = 0;
    const std::function<void(unsigned, unsigned)>* mWork = nullptr;
    unsigned mRows = 0;
    unsigned mBlockRows = 0;
    std::atomic<unsigned> mNext{0};
    std::atomic<unsigned> mInside{0};
    std::vector<std::thread> mThreads;
};

} // namespace

void forEachRowBlock(unsigned rows, unsigned blockRows, const std::function<void(unsigned, unsigned)>& work)
{
    if (blockRows == 0)
        blockRows = 1;
    if (rows <= blockRows || gPoolClosed) {
        for (unsigned begin = 0; begin < rows; begin = blockEnd(begin, rows, blockRows))
            work(begin, blockEnd(begin, rows, blockRows));
        return;
    }
    static RowPool pool;
    pool.run(rows, blockRows, work);
}
