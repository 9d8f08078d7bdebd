#pragma once

// Test callbacks that count framework allocations and can be told to fail them.

#include <parvex/framework/globalcallbacks.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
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
        if (mFailAfter == 0)
            return nullptr;
        if (mFailAfter > 0)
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
        if (mLive.erase(pointer) == 0)
            ++mForeignFrees;
        GlobalCallbacks::memoryFree(pointer);
    }

    // Lets count more allocations succeed, then answers null; -1 never fails.
    void failAfter(long count)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mFailAfter = count;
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
