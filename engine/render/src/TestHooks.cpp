/*
 * Holds the state behind the test-only exports and consumes it on the engine's compute thread. A
 * test arms a one-shot cache-evict call or a compute latch, and beforeOutput fires each armed hook
 * once before the next output. The latch parks the computing thread and records its handle and
 * output index. pvxtestLatchWait then reports them, and pvxtestLatchRelease lets the thread
 * continue.
 */
#include "TestHooks.h"

#include "EngineContext.h"
#include "EngineHandle.h"
#include "parvex/parvex_engine_test.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

// Gives the exports C linkage and default symbol visibility.
#define PARVEX_ENGINE_EXPORT extern "C" __attribute__((visibility("default")))

namespace pvx::render::testhooks {

namespace {

// Atomic and outside gMutex; 0 means no failure is armed.
std::atomic<uint32_t> gHandleInitFailure{0};

struct CacheEvictRequest
{
    uint32_t flags = 0;
    uint32_t itemUid = 0;
    void* buffer = nullptr;
    uint64_t size = 0;
};

// Everything below is guarded by gMutex; gAnyArmed lets outputs skip the lock when no hook is armed.
std::mutex gMutex;
std::condition_variable gChanged;
std::atomic<bool> gAnyArmed{false};
bool gLatchArmed = false;
bool gLatchHolding = false;
ParvexHandle_* gHeldHandle = nullptr;
uint32_t gHeldOutput = 0;
bool gEvictArmed = false;
CacheEvictRequest gEvict;

// Must follow every change to either armed flag while gMutex is held, so that the unlocked fast
// path sees the current state.
void updateAnyArmed() { gAnyArmed = gLatchArmed || gEvictArmed; }

uint32_t callCacheEvict(const EngineContext& context, ParvexHandle_* handle, const CacheEvictRequest& request)
{
    // Null when the context has no cache-evict callback registered.
    auto evict = context.callback<ParvexCacheEvictFn>(ParvexCallback_CacheEvict);
    if (!evict)
        return Parvex_ErrorNotAvailable;
    evict(handle, request.flags, request.itemUid, request.buffer, request.size);
    return Parvex_Success;
}

} // namespace

uint32_t takeHandleInitFailure() { return gHandleInitFailure.exchange(0); }

void beforeOutput(const EngineContext& context, ParvexHandle_* handle, uint32_t outputIndex)
{
    // An unlocked check, so a hook armed during this check may be caught only by the next output.
    if (!gAnyArmed)
        return;
    std::unique_lock<std::mutex> lock(gMutex);
    if (gEvictArmed)
    {
        // Disarming before the unlock makes only one output fire the request. The copy keeps the
        // arguments fixed while the callback runs without gMutex.
        gEvictArmed = false;
        CacheEvictRequest request = gEvict;
        updateAnyArmed();
        lock.unlock();
        callCacheEvict(context, handle, request);
        lock.lock();
    }
    if (!gLatchArmed)
        return;
    // The latch fires once, and a new pvxtestLatchArm is needed to hold again.
    gLatchArmed = false;
    updateAnyArmed();
    gLatchHolding = true;
    gHeldHandle = handle;
    gHeldOutput = outputIndex;
    gChanged.notify_all();
    // Wakes a waiting pvxtestLatchWait, then blocks this compute thread until a release clears
    // gLatchHolding.
    gChanged.wait(lock, [] { return !gLatchHolding; });
}

} // namespace pvx::render::testhooks

using namespace pvx::render::testhooks;

PARVEX_ENGINE_EXPORT uint32_t pvxtestFailNextHandleInit(uint32_t result)
{
    gHandleInitFailure = result;
    return Parvex_Success;
}

PARVEX_ENGINE_EXPORT uint32_t pvxtestLatchArm(void)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gLatchArmed = true;
    updateAnyArmed();
    return Parvex_Success;
}

PARVEX_ENGINE_EXPORT uint32_t pvxtestLatchWait(uint32_t timeoutMs, ParvexHandle_** handle, uint32_t* outputIndex)
{
    std::unique_lock<std::mutex> lock(gMutex);
    // Returns at once if a thread is already held, and does not consume the hold, so repeated
    // waits succeed until a release.
    if (!gChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return gLatchHolding; }))
        return Parvex_ErrorNotAvailable;
    if (handle)
        *handle = gHeldHandle;
    if (outputIndex)
        *outputIndex = gHeldOutput;
    return Parvex_Success;
}

PARVEX_ENGINE_EXPORT uint32_t pvxtestLatchRelease(void)
{
    std::lock_guard<std::mutex> lock(gMutex);
    uint32_t result = Parvex_Success;
    // A held thread is freed; a latch that is armed but not yet reached is disarmed; with neither,
    // the call fails.
    if (gLatchHolding)
    {
        gLatchHolding = false;
        gHeldHandle = nullptr;
        gChanged.notify_all();
    }
    else if (gLatchArmed)
        gLatchArmed = false;
    else
        result = Parvex_ErrorNotAvailable;
    updateAnyArmed();
    return result;
}

PARVEX_ENGINE_EXPORT uint32_t pvxtestArmCacheEvict(uint32_t flags, uint32_t itemUid, void* buffer, uint64_t size)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gEvictArmed = true;
    // Re-arming overwrites a request that has not fired yet.
    gEvict = {flags, itemUid, buffer, size};
    updateAnyArmed();
    return Parvex_Success;
}

PARVEX_ENGINE_EXPORT uint32_t pvxtestCallCacheEvict(ParvexHandle_* handle, uint32_t flags, uint32_t itemUid,
                                                    void* buffer, uint64_t size)
{
    if (!handle)
        return Parvex_ErrorInvalidArgument;
    // Calls the callback at once through the handle's context, with no arming.
    return callCacheEvict(handle->handle.context()->context, handle, {flags, itemUid, buffer, size});
}
