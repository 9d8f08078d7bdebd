#pragma once

// The renderer's binding to one engine library and to the linker: the function table, the
// linker, the engine context and handle, the two engine-binary slots, the hard resources and
// the queue of computed textures waiting to go back to the engine.

#include <parvex/parvex_linker.h>
#include <parvex/framework/memory.h>
#include <parvex/framework/platform.h>
#include <parvex/framework/renderoptions.h>

#include "dynload.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace Parvora
{

class RenderCallbacks;

namespace Details
{

class LinkContext;
class LinkGraphs;
class RenderJob;

using TextureReleaseFn = DynLoad::Signature<DynLoad::ContextTextureRelease>::type;

class Engine
{
public:
    // The engine context and the callbacks the engine calls on it.
    class Context
    {
    public:
        Context(Engine& engine, RenderCallbacks* callbacks);
        Context(const Context&) = delete;
        Context& operator=(const Context&) = delete;
        // Releases the engine context through the table it was made with.
        ~Context();

        Engine& mEngine;
        ParvexContext_* mContext;
        // The library's context release, kept in case the table is switched later.
        DynLoad::Signature<DynLoad::ContextRelease>::type mRelease;
    };

    // A texture waiting for release, with the context and the library function that take it back.
    struct PendingRelease : TextureAgnostic
    {
        ParvexContext_* mContext;
        TextureReleaseFn mRelease;
    };

    struct Binary
    {
        void* mData = nullptr;
        std::size_t mSize = 0;
    };

    // Caller's thread: binds the library (null or refused: the linked CPU engine) and makes the linker.
    explicit Engine(const RenderOptions& options = RenderOptions(), void* library = nullptr);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    // Releases the linker, the binaries and the context; textures still queued go back to their
    // engines. The engine handle must be released already.
    ~Engine();

    // Caller's thread, no render thread running and the engine released: binds another library.
    // False when the library is refused; the previous one stays bound. The linker is made anew.
    bool switchLibrary(void* library);
    EngineVersionInfo getVersion() const { return mDynLoad.mVersion; }
    // Any thread: new hard resources for the current handle (and the next ones); false when the
    // engine reports them insufficient.
    bool setOptions(const RenderOptions& options);
    // Any thread: asks a running computation to return after its current job.
    void stop();
    // Drops the jobs queued in the engine handle.
    void flush();
    // Render thread: gives every queued texture back to its engine.
    void releaseTextures();
    // Render thread: releases the handle, the queued textures and the context.
    void releaseEngine();
    // Any thread: queues a texture for release by the library and context that made it.
    void enqueueRelease(const TextureAgnostic& texture, ParvexContext_* context, TextureReleaseFn release);
    // Any thread: queues the texture with that engine when it still lives (the same object with
    // the same uid); false, with nothing done, when it is gone.
    static bool enqueueIfLive(Engine* engine, std::uint32_t engineUid, const TextureAgnostic& texture,
                              ParvexContext_* context, TextureReleaseFn release);
    // Any thread: hands the texture back at once, through its library's release (the linked
    // engine's when none is given). For results that outlive their engine.
    static void releaseNow(const TextureAgnostic& texture, ParvexContext_* context, TextureReleaseFn release);

    // Render thread: links every graph of the jobs from first to last into a new engine binary and
    // replaces the engine handle. False when the new handle could not be made: the previous handle
    // and binary stay.
    bool link(RenderJob* first, RenderJob* last);
    // Maps every input and output of the listed graphs to its index in the engine handle.
    void fillIndices(LinkGraphs& graphs) const;
    bool hasHandle() const { return mHandle != nullptr; }

    // Callbacks the engine and the linker call (exposed for tests).
    static void outputCompletedCallback(ParvexHandle_* handle, std::uint32_t outputIndex, std::uintptr_t userData);
    static void jobCompletedCallback(ParvexHandle_* handle, std::uintptr_t userData);
    static void inputImageLockCallback(ParvexHandle_* handle, std::uintptr_t userData, std::uint32_t inputIndex,
                                       const ParvexTextureInput_** record, const ParvexTextureInput_* preferred);
    static void inputImageUnlockCallback(ParvexHandle_* handle, std::uintptr_t userData, std::uint32_t inputIndex,
                                         const ParvexTextureInput_* record);
    static void cacheEvictCallback(ParvexHandle_* handle, std::uint32_t flags, std::uint32_t itemUid, void* buffer,
                                   std::uint64_t size);
    static void* allocateCallback(std::uint64_t size, std::uint64_t alignment);
    static void freeCallback(void* pointer);
    static void uidCollisionCallback(ParvexLinkerHandle_* handle, std::uint32_t collisionType,
                                     std::uint32_t previousUid, std::uint32_t newUid);

    // Fills a hard-resources record from render options.
    static void fillHardResources(ParvexHardResources_& resources, const RenderOptions& options);

    // Engines may be made on several threads at once.
    static std::atomic<std::uint32_t> mLastInstanceUid;

    std::uint32_t mInstanceUid;
    DynLoad mDynLoad;
    std::unique_ptr<Context, deleter<Context>> mContext;
    Binary mBinaries[2];
    ParvexCacheMapping_* mCacheMapping;
    // Written on the render thread under mHandleMutex; read there freely and elsewhere under it.
    ParvexHandle_* mHandle;
    std::mutex mHandleMutex;
    ParvexLinkerContext_* mLinkerContext;
    ParvexLinkerHandle_* mLinkerHandle;
    // Guarded by mHandleMutex.
    ParvexHardResources_ mHardResources;
    LinkContext* mCurrentLinkContext;
    deque<PendingRelease> mReleaseQueue;
    std::mutex mReleaseMutex;
    // True while the queue may hold entries.
    std::atomic<bool> mReleasePending;
    // Render thread: computations made so far (see Computation::mPass).
    std::uint64_t mPasses = 0;

private:
    void makeLinker();
    void releaseLinker();
    void freeBinary(int slot);
    // Hands every queued texture back; without lock-free fast path.
    void drainReleaseQueue();
};

// Remembers which engine made a handle (null engine: forgets the handle).
void registerHandleOwner(ParvexHandle_* handle, Engine* engine);

} // namespace Details
} // namespace Parvora
