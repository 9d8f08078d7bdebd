#pragma once

// A hang fails the suite instead of stalling it.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace ParvoraTest
{

// Ends the process with a message when its scope is not left in time: a hang fails the suite
// instead of stalling it.
class Watchdog
{
public:
    explicit Watchdog(const char* what, int seconds = 120)
        : mWhat(what), mThread([this, seconds] {
              std::unique_lock<std::mutex> lock(mMutex);
              if (!mDone.wait_for(lock, std::chrono::seconds(seconds), [this] { return mFinished; }))
              {
                  std::fprintf(stderr, "watchdog: %s never returned\n", mWhat);
                  std::abort();
              }
          })
    {
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mFinished = true;
        }
        mDone.notify_all();
        mThread.join();
    }

private:
    const char* mWhat;
    std::mutex mMutex;
    std::condition_variable mDone;
    bool mFinished = false;
    std::thread mThread;
};

} // namespace ParvoraTest
