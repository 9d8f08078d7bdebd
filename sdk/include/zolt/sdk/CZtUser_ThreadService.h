#pragma once
// The thread service, host mutexes, and the scoped lock over them.

#include "zolt/core/ThreadService.h"

class CZtUser_ThreadMutex {
public:
    CZtUser_ThreadMutex() = default;
    explicit CZtUser_ThreadMutex(zolt::ThreadMutex* mutex) : mutex_(mutex) {}

    bool test() const { return static_cast<bool>(mutex_); }
    bool set(zolt::ThreadMutex* mutex);
    void Enter();
    void Leave();

private:
    zolt::Ref<zolt::ThreadMutex> mutex_;
};

class CZtUser_ThreadService {
public:
    // Whether the calling thread is the host's main thread (false without a host).
    bool IsMainThread() const;
    // Makes a new host mutex (works without a host too).
    bool NewMutex(CZtUser_ThreadMutex& mutex) const;
};

// A host mutex made by the thread service when the lock is made; lock() and unlock()
// take and give it back. Not recursive.
class CZtMutexLock {
public:
    CZtMutexLock();
    CZtMutexLock(const CZtMutexLock&) = delete;
    CZtMutexLock& operator=(const CZtMutexLock&) = delete;

    void lock() { mutex_.Enter(); }
    void unlock() { mutex_.Leave(); }

private:
    CZtUser_ThreadMutex mutex_;
};

// Holds a CZtMutexLock for the scope of the object.
class CZtArmLockedMutex {
public:
    explicit CZtArmLockedMutex(CZtMutexLock& lock) : lock_(lock) { lock_.lock(); }
    ~CZtArmLockedMutex() { lock_.unlock(); }
    CZtArmLockedMutex(const CZtArmLockedMutex&) = delete;
    CZtArmLockedMutex& operator=(const CZtArmLockedMutex&) = delete;

private:
    CZtMutexLock& lock_;
};
