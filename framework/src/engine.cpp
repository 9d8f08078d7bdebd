/*
 * Binds the renderer to one engine library, through a function table, and to the linker. It holds
 * the engine context, the current engine handle, two binary slots and a queue of textures waiting
 * to go back to the engine. Two process-wide maps, each behind its own mutex, let code that holds
 * only a pointer or a handle find a live engine: one maps engines to their uids, the other maps
 * handles to the engine that made them. The context is made on the first link and installs static
 * callbacks, which find their engine through user data, the handle-owner map or the linker
 * handle's user data. Textures handed back from other threads are queued, then drained on the
 * render thread or before the library or context goes away.
 */
#include "engine.h"

#include <parvex/framework/globalcallbacks.h>
#include <parvex/framework/rendercallbacks.h>

#include "inputimagetoken.h"
#include "linkcontext.h"
#include "newobject.h"
#include "renderpushio.h"

#include <cstring>
#include <map>

namespace Parvora
{
namespace Details
{

// Bumped once per engine. The atomic increment keeps uids distinct when engines are made on
// several threads at once.
std::atomic<std::uint32_t> Engine::mLastInstanceUid{0};

namespace
{

// Engines alive, with their uids, so that a render result can tell whether its engine still lives.
std::mutex gLiveEnginesMutex;
// Null until the first engine registers. Entries are erased, but the map itself is kept once made.
std::map<Engine*, std::uint32_t>* gLiveEngines = nullptr;

// A false live erases the entry; a true one inserts or overwrites it with the engine's uid.
// Storing the uid lets enqueueIfLive tell a new engine at a reused address from the one a result
// was made by.
void registerLiveEngine(Engine* engine, bool live)
{
    std::lock_guard<std::mutex> lock(gLiveEnginesMutex);
    if (!live)
    {
        if (gLiveEngines != nullptr)
            gLiveEngines->erase(engine);
        return;
    }
    if (gLiveEngines == nullptr)
        gLiveEngines = new std::map<Engine*, std::uint32_t>();
    (*gLiveEngines)[engine] = engine->mInstanceUid;
}

template <class Callback>
ParvexCallbackFn asCallback(Callback callback)
{
    // The context's setter takes one generic function type for every callback kind, so each static
    // callback with its own signature is cast to it here.
    return reinterpret_cast<ParvexCallbackFn>(callback);
}

} // namespace

// mRelease is taken from the table current at construction, so the context is released by the
// library that made it.
Engine::Context::Context(Engine& engine, RenderCallbacks* callbacks)
    : mEngine(engine), mContext(nullptr), mRelease(engine.mDynLoad.get<DynLoad::ContextRelease>())
{
    const DynLoad& table = engine.mDynLoad;
    const auto platform = static_cast<ParvexEngineIDEnum>(table.mVersion.platform);
    ParvexDevice_ device;
    // Zeroed first, so that with no render callbacks the engine gets a blank device record for the
    // platform.
    std::memset(&device, 0, sizeof(device));
    if (callbacks != nullptr)
        callbacks->fillParvexDevice(platform, &device);
    table.get<DynLoad::ContextInitImpl>()(&mContext, &device, PARVEX_ENGINE_INTERFACE_VERSION, platform);
    auto setCallback = table.get<DynLoad::ContextSetCallback>();
    setCallback(mContext, ParvexCallback_OutputCompleted, asCallback(&Engine::outputCompletedCallback));
    setCallback(mContext, ParvexCallback_JobCompleted, asCallback(&Engine::jobCompletedCallback));
    setCallback(mContext, ParvexCallback_InputImageLock, asCallback(&Engine::inputImageLockCallback));
    setCallback(mContext, ParvexCallback_InputImageUnlock, asCallback(&Engine::inputImageUnlockCallback));
    // The cache callback is installed only when bit 0 of the global enabled mask is set. Otherwise
    // this context never calls cacheEvictCallback.
    if ((GlobalCallbacks::mInstance->getEnabledMask() & 1u) != 0)
        setCallback(mContext, ParvexCallback_CacheEvict, asCallback(&Engine::cacheEvictCallback));
    setCallback(mContext, ParvexCallback_Allocate, asCallback(&Engine::allocateCallback));
    setCallback(mContext, ParvexCallback_Free, asCallback(&Engine::freeCallback));
}

Engine::Context::~Context()
{
    if (mContext != nullptr)
        mRelease(mContext);
}

// The high bit is always set in the uid; for example, the first engine gets 1 | 0x80000000 =
// 0x80000001.
Engine::Engine(const RenderOptions& options, void* library)
    : mInstanceUid((++mLastInstanceUid) | 0x80000000u), mCacheMapping(nullptr), mHandle(nullptr),
      mLinkerContext(nullptr), mLinkerHandle(nullptr), mCurrentLinkContext(nullptr), mReleasePending(false)
{
    if (library != nullptr)
        mDynLoad.switchLibrary(library);
    fillHardResources(mHardResources, options);
    makeLinker();
    // A constructor that throws runs no destructor, so the linker made above is released here
    // before rethrowing.
    try
    {
        registerLiveEngine(this, true);
    }
    catch (...)
    {
        releaseLinker();
        throw;
    }
}

Engine::~Engine()
{
    // From here on, results destroyed elsewhere release their textures themselves.
    registerLiveEngine(this, false);
    // Runs after unregistering, so enqueueIfLive already fails and results release their textures
    // themselves.
    releaseLinker();
    freeBinary(0);
    freeBinary(1);
    mContext.reset();
    // Drained after the context is reset, so entries carrying no context of their own get a null
    // context here.
    drainReleaseQueue();
}

void Engine::makeLinker()
{
    ::parvexLinkerContextInit(&mLinkerContext, PARVEX_LINKER_API_VERSION, mDynLoad.mVersion.engineId);
    ::parvexLinkerContextSetOption(mLinkerContext, 3, 0);
    ::parvexLinkerContextSetCallback(mLinkerContext, 4,
                                     reinterpret_cast<ParvexLinkerCallbackFn>(&Engine::uidCollisionCallback));
    ::parvexLinkerHandleInit(&mLinkerHandle, mLinkerContext);
    ::parvexLinkerHandleSetUserData(mLinkerHandle, this);
}

void Engine::releaseLinker()
{
    // Null checks make repeated calls harmless, for example the destructor running after
    // switchLibrary.
    if (mLinkerHandle != nullptr)
        ::parvexLinkerHandleRelease(mLinkerHandle);
    if (mLinkerContext != nullptr)
        ::parvexLinkerContextRelease(mLinkerContext);
    mLinkerHandle = nullptr;
    mLinkerContext = nullptr;
    // The mapping belonged to the linker handle.
    mCacheMapping = nullptr;
}

void Engine::freeBinary(int slot)
{
    alignedFree(mBinaries[slot].mData);
    // The empty Binary leaves mData null and mSize zero, which link reads when it chooses its
    // target slot.
    mBinaries[slot] = Binary();
}

bool Engine::switchLibrary(void* library)
{
    // Order matters: queued textures are drained while the old table and context still exist, then
    // the context is dropped, the library switched and a new linker made for the new engine id.
    releaseLinker();
    freeBinary(0);
    freeBinary(1);
    // Textures of the old library go back to it before its table is replaced.
    drainReleaseQueue();
    mContext.reset();
    const bool bound = mDynLoad.switchLibrary(library);
    makeLinker();
    return bound;
}

void Engine::fillHardResources(ParvexHardResources_& resources, const RenderOptions& options)
{
    std::memset(&resources, 0, sizeof(resources));
    // Sets bit 0x4000 on the budget; a budget of 0 becomes 0x4000. The maximum is kept equal to
    // it.
    resources.memoryBudget = options.mMemoryBudget | 0x4000u;
    resources.memoryBudgetMax = resources.memoryBudget;
    // Clamped to at least one core. With 4 cores, entries 0 to 3 get 0 and entries 4 to 31 get 1;
    // with 0 or 1, only core 0 stays usable; above 32, no core is excluded.
    const std::uint64_t cores = options.mCoresCount > 1 ? options.mCoresCount : 1;
    for (std::uint64_t i = 0; i < 32; ++i)
        resources.coreExcluded[i] = i >= cores ? 1 : 0;
}

bool Engine::setOptions(const RenderOptions& options)
{
    std::lock_guard<std::mutex> lock(mHandleMutex);
    fillHardResources(mHardResources, options);
    // The new resources are always stored for the next handle. Without a current handle there is
    // nothing to apply, and the engine is not asked.
    if (mHandle == nullptr)
        return true;
    mDynLoad.get<DynLoad::HandleSwitchHard>()(mHandle, PARVEX_SWITCH_HARD_APPLY, &mHardResources, nullptr, 0);
    std::uint32_t state = 0;
    mDynLoad.get<DynLoad::HandleGetState>()(mHandle, nullptr, &state);
    return (state & PARVEX_STATE_INSUFFICIENT_RESOURCES) == 0;
}

void Engine::stop()
{
    std::lock_guard<std::mutex> lock(mHandleMutex);
    if (mHandle != nullptr)
        mDynLoad.get<DynLoad::HandleStop>()(mHandle, PARVEX_STOP_AFTER_JOB);
}

void Engine::flush()
{
    mDynLoad.get<DynLoad::HandleFlush>()(mHandle);
}

void Engine::enqueueRelease(const TextureAgnostic& texture, ParvexContext_* context, TextureReleaseFn release)
{
    PendingRelease pending;
    // Copies the texture fields into the base part of the entry.
    static_cast<TextureAgnostic&>(pending) = texture;
    pending.mContext = context;
    pending.mRelease = release;
    std::lock_guard<std::mutex> lock(mReleaseMutex);
    mReleaseQueue.push_back(pending);
    // Set under the same lock as the push and cleared by the drain under it, so a true flag seen
    // by releaseTextures means the drain has work or a harmless empty pass.
    mReleasePending.store(true);
}

bool Engine::enqueueIfLive(Engine* engine, std::uint32_t engineUid, const TextureAgnostic& texture,
                           ParvexContext_* context, TextureReleaseFn release)
{
    // Held while queueing: the engine cannot go (and drain its queue) in between.
    std::lock_guard<std::mutex> lock(gLiveEnginesMutex);
    // Both the address and the uid must match. Holding the live-map mutex across the enqueue makes
    // the destructor's unregister wait, so the entry is still drained by that engine.
    if (gLiveEngines == nullptr)
        return false;
    auto found = gLiveEngines->find(engine);
    if (found == gLiveEngines->end() || found->second != engineUid)
        return false;
    engine->enqueueRelease(texture, context, release);
    return true;
}

void Engine::releaseNow(const TextureAgnostic& texture, ParvexContext_* context, TextureReleaseFn release)
{
    // Null pixels mean no texture was ever filled, so there is nothing to hand back.
    if (texture.mTexture.pixels == nullptr)
        return;
    // A default-constructed table supplies the release of the default-bound library.
    if (release == nullptr)
        release = DynLoad().get<DynLoad::ContextTextureRelease>();
    release(context, &texture.mTexture);
}

void Engine::releaseTextures()
{
    // Lock-free early return: no context, or nothing queued since the last drain.
    if (!mContext || !mReleasePending.load())
        return;
    drainReleaseQueue();
}

void Engine::drainReleaseQueue()
{
    std::lock_guard<std::mutex> lock(mReleaseMutex);
    for (const PendingRelease& pending : mReleaseQueue)
    {
        TextureReleaseFn release = pending.mRelease;
        ParvexContext_* context = pending.mContext;
        // Entries without their own release use the current table and, when they carry no context,
        // the current engine context if one exists.
        if (release == nullptr)
        {
            release = mDynLoad.get<DynLoad::ContextTextureRelease>();
            if (context == nullptr && mContext)
                context = mContext->mContext;
        }
        if (pending.mTexture.pixels != nullptr)
            release(context, &pending.mTexture);
    }
    mReleaseQueue.clear();
    mReleasePending.store(false);
}

void Engine::releaseEngine()
{
    // mHandle is written only on the render thread, so it is read here before locking. The owner
    // entry is dropped before the release, so ownerOf cannot return this engine for a released
    // handle.
    if (mHandle != nullptr)
    {
        std::lock_guard<std::mutex> lock(mHandleMutex);
        registerHandleOwner(mHandle, nullptr);
        mDynLoad.get<DynLoad::HandleRelease>()(mHandle);
        mHandle = nullptr;
    }
    if (mContext)
        drainReleaseQueue();
    mContext.reset();
}

// ---- Callbacks: no exception may leave them ----

void Engine::outputCompletedCallback(ParvexHandle_* handle, std::uint32_t outputIndex, std::uintptr_t userData)
{
    // The user data passed with each job is the RenderPushIO that receives its outputs.
    auto* pushIO = reinterpret_cast<RenderPushIO*>(userData);
    if (pushIO == nullptr)
        return;
    Engine* engine = pushIO->getEngine();
    if (engine == nullptr)
        return;
    const DynLoad& table = engine->mDynLoad;
    TextureAgnostic texture;
    std::memset(&texture, 0, sizeof(texture));
    texture.mPlatform = table.mVersion.platform;
    // A nonzero return means no output was fetched, so nothing needs releasing.
    if (table.get<DynLoad::HandleGetOutputs>()(handle, 0, outputIndex, 1, &texture.mTexture) != 0)
        return;
    ParvexContext_* context = table.get<DynLoad::HandleGetParentContext>()(handle);
    const TextureReleaseFn release = table.get<DynLoad::ContextTextureRelease>();
    RenderResult* result = nullptr;
    try
    {
        // The result takes the texture, context, engine and release. If it cannot be allocated,
        // the texture goes straight back and the push is marked as having lost a result.
        result = newObject<RenderResult>(texture, context, engine, release);
    }
    catch (...)
    {
        release(context, &texture.mTexture);
        pushIO->mResultLost = true;
        return;
    }
    try
    {
        pushIO->callbackOutputComplete(outputIndex, result);
    }
    catch (...)
    {
        // The result is in its token already; a failing integration callback loses nothing more.
    }
}

void Engine::jobCompletedCallback(ParvexHandle_*, std::uintptr_t userData)
{
    // A zero user data is ignored.
    if (userData != 0)
        reinterpret_cast<RenderPushIO*>(userData)->callbackJobComplete();
}

void Engine::inputImageLockCallback(ParvexHandle_*, std::uintptr_t, std::uint32_t, const ParvexTextureInput_** record,
                                    const ParvexTextureInput_*)
{
    // Locks the mutex of the token that owns the record; the matching unlock callback releases it,
    // so the engine must pair the two calls.
    if (record != nullptr && *record != nullptr)
        InputImageToken::fromTextureInput(*record)->mMutex.lock();
}

void Engine::inputImageUnlockCallback(ParvexHandle_*, std::uintptr_t, std::uint32_t, const ParvexTextureInput_* record)
{
    if (record != nullptr)
        InputImageToken::fromTextureInput(record)->mMutex.unlock();
}

namespace
{

// Engines by the handles they made, so that a callback that receives only a handle reaches the
// engine that made it.
std::mutex gHandleOwnersMutex;
// Null until a handle is first registered; only entries are erased afterwards.
std::map<ParvexHandle_*, Engine*>* gHandleOwners = nullptr;

Engine* ownerOf(ParvexHandle_* handle)
{
    std::lock_guard<std::mutex> lock(gHandleOwnersMutex);
    if (gHandleOwners == nullptr)
        return nullptr;
    auto found = gHandleOwners->find(handle);
    return found == gHandleOwners->end() ? nullptr : found->second;
}

} // namespace

// A null engine erases the handle's entry; any other engine inserts or overwrites it.
void registerHandleOwner(ParvexHandle_* handle, Engine* engine)
{
    std::lock_guard<std::mutex> lock(gHandleOwnersMutex);
    if (engine == nullptr)
    {
        if (gHandleOwners != nullptr)
            gHandleOwners->erase(handle);
        return;
    }
    if (gHandleOwners == nullptr)
        gHandleOwners = new std::map<ParvexHandle_*, Engine*>();
    (*gHandleOwners)[handle] = engine;
}

void Engine::cacheEvictCallback(ParvexHandle_* handle, std::uint32_t flags, std::uint32_t itemUid, void* buffer,
                                std::uint64_t size)
{
    try
    {
        // The handle's owner is the engine that linked it (its user data names the same engine).
        Engine* engine = ownerOf(handle);
        if (engine == nullptr)
            return;
        // Engine uid in the high half, item uid in the low half: uid 0x80000001 and item 7 give
        // 0x8000000100000007, so equal item uids from different engines never share a key.
        const std::uint64_t key = (std::uint64_t(engine->mInstanceUid) << 32) | itemUid;
        GlobalCallbacks* callbacks = GlobalCallbacks::mInstance;
        // Bit 0 evicts and takes precedence over bit 1, which fetches. Bit 2 removes independently
        // of both.
        if ((flags & 1u) != 0)
            callbacks->renderCacheEvict(key, buffer, std::size_t(size));
        else if ((flags & 2u) != 0)
            callbacks->renderCacheFetch(key, buffer, std::size_t(size));
        if ((flags & 4u) != 0)
            callbacks->renderCacheRemove(key);
    }
    catch (...)
    {
    }
}

void* Engine::allocateCallback(std::uint64_t size, std::uint64_t alignment)
{
    try
    {
        // Any exception becomes a null return, since no exception may reach the engine.
        return alignedMalloc(std::size_t(size), std::size_t(alignment));
    }
    catch (...)
    {
        return nullptr;
    }
}

void Engine::freeCallback(void* pointer)
{
    try
    {
        alignedFree(pointer);
    }
    catch (...)
    {
    }
}

void Engine::uidCollisionCallback(ParvexLinkerHandle_* handle, std::uint32_t collisionType, std::uint32_t previousUid,
                                  std::uint32_t newUid)
{
    // The user data is set to the engine in makeLinker. mCurrentLinkContext is set only while link
    // pushes a graph, so collisions reported at other times are dropped.
    void* userData = nullptr;
    ::parvexLinkerHandleGetUserData(handle, &userData);
    auto* engine = static_cast<Engine*>(userData);
    if (engine != nullptr && engine->mCurrentLinkContext != nullptr)
        engine->mCurrentLinkContext->notifyLinkerUIDCollision(collisionType, previousUid, newUid);
}

} // namespace Details
} // namespace Parvora
