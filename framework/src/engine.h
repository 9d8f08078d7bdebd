#pragma once

// Engine binding, as far as computed results rely on it: its identity and the queue of textures
// waiting to go back to the engine.

#include <parvex/framework/memory.h>
#include <parvex/framework/platform.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace Parvora
{
namespace Details
{

class Engine
{
public:
    // Takes the next engine uid.
    Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    // Any thread: queues a texture that its result no longer owns, for release on the render thread.
    void enqueueRelease(const TextureAgnostic& texture);

    // Last engine counter used; the next engine gets (counter + 1) | 0x80000000.
    static std::uint32_t mLastInstanceUid;

    // Marks the results this engine made.
    std::uint32_t mInstanceUid;
    deque<TextureAgnostic> mReleaseQueue;
    std::mutex mReleaseMutex;
    // True while the queue may hold entries.
    std::atomic<bool> mReleasePending;
};

} // namespace Details
} // namespace Parvora
