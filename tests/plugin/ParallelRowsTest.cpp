// Row-parallel blocks: every row is handed out exactly once and done before the call
// returns, from one caller or several, call after call.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "ParallelRows.h"

namespace {

// Runs one call and counts how often each row was worked on.
std::vector<int> visits(unsigned rows, unsigned blockRows, std::set<std::thread::id>* threads = nullptr)
{
    // The trailing () value-initialises every atomic to zero; one slot more than rows is
    // allocated, and only the first rows slots are read back.
    std::unique_ptr<std::atomic<int>[]> counts(new std::atomic<int>[rows + 1]());
    std::atomic<bool> badBlock{false};
    std::mutex threadsMutex;
    forEachRowBlock(rows, blockRows, [&](unsigned begin, unsigned end) {
        // A block is bad when it is empty, ends past the last row, or is longer than blockRows; a
        // blockRows of 0 is held to one-row blocks, so {3, 0} must still visit three rows.
        if (begin >= end || end > rows || end - begin > std::max(1u, blockRows))
            badBlock = true;
        for (unsigned row = begin; row < end; ++row)
            counts[row].fetch_add(1);
        // std::set is not safe to insert into from several threads, so recording the worker's id
        // is serialised.
        if (threads) {
            std::lock_guard<std::mutex> lock(threadsMutex);
            threads->insert(std::this_thread::get_id());
        }
    });
    EXPECT_FALSE(badBlock) << rows << " rows in blocks of " << blockRows;
    // Plain ints let callers compare against std::vector<int>(rows, 1): a missed row shows as 0
    // and a row worked twice as 2.
    std::vector<int> out(rows);
    for (unsigned row = 0; row < rows; ++row)
        out[row] = counts[row].load();
    return out;
}

TEST(ParallelRows, EveryRowOnceWhateverTheBlocks)
{
    const struct {
        unsigned rows, blockRows;
    } cases[] = {{0, 4}, {1, 4}, {4, 4}, {5, 4}, {64, 4}, {1000, 7}, {1024, 256}, {3, 0}, {4096, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(visits(c.rows, c.blockRows), std::vector<int>(c.rows, 1)) << c.rows << " rows in blocks of "
                                                                              << c.blockRows;
}

TEST(ParallelRows, BlocksNearTheLargestRowCount)
{
    const unsigned most = std::numeric_limits<unsigned>::max();
    // With rows at the unsigned maximum, a block start plus blockRows can pass the maximum, e.g. a
    // second block starting at most/2+1 with size most/2+1; the blocks must still tile [0, most)
    // exactly.
    for (unsigned blockRows : {most / 2 + 1, most / 3, most}) {
        std::mutex mutex;
        std::set<std::pair<unsigned, unsigned>> blocks;
        forEachRowBlock(most, blockRows, [&](unsigned begin, unsigned end) {
            std::lock_guard<std::mutex> lock(mutex);
            blocks.insert({begin, end});
        });
        // The set orders blocks by begin, so each must start where the previous one ended, leaving
        // no gap or overlap.
        unsigned next = 0;
        for (const auto& [begin, end] : blocks) {
            EXPECT_EQ(begin, next) << blockRows;
            EXPECT_GT(end, begin) << blockRows;
            next = end;
        }
        EXPECT_EQ(next, most) << blockRows;
    }
}

TEST(ParallelRows, SmallWorkStaysOnTheCallersThread)
{
    std::set<std::thread::id> threads;
    // Sixteen rows in blocks of sixteen form a single block, which the test expects to run on the
    // calling thread alone.
    visits(16, 16, &threads);
    EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
}

TEST(ParallelRows, CallAfterCallAndFromSeveralThreads)
{
    // Helpers that wake late must never work on a call that is over or mix two calls.
    for (int call = 0; call < 2000; ++call)
        ASSERT_EQ(visits(40, 3), std::vector<int>(40, 1)) << "call " << call;

    // Mismatches are counted in an atomic inside the caller threads and checked once on the main
    // thread after every join.
    std::atomic<int> wrong{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&] {
            for (int call = 0; call < 200; ++call)
                if (visits(100, 9) != std::vector<int>(100, 1))
                    ++wrong;
        });
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
