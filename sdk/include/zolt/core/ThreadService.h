#pragma once
// Threads as the host sees them: which thread is the main one, and host mutexes.

#include <mutex>
#include <thread>

#include "zolt/core/RefObject.h"

namespace zolt {

// A host mutex (not recursive).
class ThreadMutex : public RefObject {
public:
    void enter() { mutex_.lock(); }
    void leave() { mutex_.unlock(); }

private:
    std::mutex mutex_;
};

class ThreadService {
public:
    // The thread that makes the service is the main thread.
    ThreadService() : main_(std::this_thread::get_id()) {}

    bool isMainThread() const { return std::this_thread::get_id() == main_; }
    // Makes the calling thread the main thread (the headless host's command loop).
    void setMainThread() { main_ = std::this_thread::get_id(); }

    Ref<ThreadMutex> newMutex() const { return makeRef<ThreadMutex>(); }

private:
    std::thread::id main_;
};

} // namespace zolt
