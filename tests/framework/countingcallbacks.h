#pragma once

// Test callbacks that count framework allocations and can be told to fail them.

#include <parvex/framework/globalcallbacks.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace ParvoraTest
{

class CountingCallbacks : public Parvora::GlobalCallbacks
{
public:
    void* memoryAlloc(std::size_t size, std::size_t alignment) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        ++mAllocCalls;
        const bool spared = mSpared != std::thread::id() && mSpared == std::this_thread::get_id();
        if (mFailAfter == 0 && !spared)
            return nullptr;
        if (mFailAfter > 0 && !spared)
            --mFailAfter;
        void* block = GlobalCallbacks::memoryAlloc(size, alignment);
        if (block == nullptr)
            return nullptr;
        if (alignment != 16 || reinterpret_cast<std::uintptr_t>(block) % 16 != 0)
            ++mMisaligned;
        mLive.emplace(block, size);
        return block;
    }

    void memoryFree(void* pointer) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (pointer == nullptr)
            return;
        ++mFrees;
        if (pointer == mWatched)
            mWatchedFreedOn = std::this_thread::get_id();
        if (mLive.erase(pointer) == 0)
            ++mForeignFrees;
        GlobalCallbacks::memoryFree(pointer);
    }

    // The render cache is switched on when a hook is set; the engine's evict calls (on the thread
    // computing) run the hook. Set before the renderer makes its engine context.
    unsigned int getEnabledMask() const override { return mOnEvict ? 1u : 0u; }
    void renderCacheEvict(std::uint64_t, const void*, std::size_t) override
    {
        if (mOnEvict)
            mOnEvict();
    }
    std::function<void()> mOnEvict;

    // Lets count more allocations succeed, then answers null; -1 never fails. Allocations on
    // the spared thread (when given) never fail and are not counted.
    void failAfter(long count, std::thread::id spared = std::thread::id())
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mFailAfter = count;
        mSpared = spared;
    }

    // Remembers the thread that frees that block next.
    void watchFree(const void* pointer)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mWatched = pointer;
        mWatchedFreedOn = std::thread::id();
    }
    // The thread that freed the watched block; empty while it lives.
    std::thread::id watchedFreedOn() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mWatchedFreedOn;
    }

    std::size_t allocCalls() const { return locked(mAllocCalls); }
    std::size_t frees() const { return locked(mFrees); }
    std::size_t live() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLive.size();
    }
    std::size_t misaligned() const { return locked(mMisaligned); }
    std::size_t foreignFrees() const { return locked(mForeignFrees); }

private:
    std::size_t locked(const std::size_t& value) const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return value;
    }

    mutable std::mutex mMutex;
    std::unordered_map<void*, std::size_t> mLive;
    std::size_t mAllocCalls = 0;
    std::size_t mFrees = 0;
    std::size_t mMisaligned = 0;
    std::size_t mForeignFrees = 0;
    long mFailAfter = -1;
    std::thread::id mSpared;
    const void* mWatched = nullptr;
    std::thread::id mWatchedFreedOn;
};

// Installs callbacks for one scope and restores the previous ones.
class ScopedCallbacks
{
public:
    explicit ScopedCallbacks(Parvora::GlobalCallbacks& callbacks) : mPrevious(Parvora::GlobalCallbacks::mInstance)
    {
        Parvora::GlobalCallbacks::setInstance(&callbacks);
    }
    ~ScopedCallbacks() { Parvora::GlobalCallbacks::setInstance(mPrevious); }
    ScopedCallbacks(const ScopedCallbacks&) = delete;
    ScopedCallbacks& operator=(const ScopedCallbacks&) = delete;

private:
    Parvora::GlobalCallbacks* mPrevious;
};

} // namespace ParvoraTest
