#pragma once

// The lock-free hand-over of one computed result from the render thread to whoever takes it.
// A token is shared by the pushes that compute it and by the token queue of its output instance,
// which holds one entry per push.

#include <parvex/framework/renderresult.h>

#include <atomic>
#include <cstdint>

namespace Parvora
{
namespace Details
{

class RenderToken
{
public:
    // No result, not computed, one queue entry, one live push.
    RenderToken();
    RenderToken(const RenderToken&) = delete;
    RenderToken& operator=(const RenderToken&) = delete;
    // Destroys a result that nobody took.
    ~RenderToken();

    // Render thread: stores a new result (destroying an older, untaken one) and marks the token
    // computed.
    void fill(RenderResult* result);
    // A re-created push of the same output: one more queue entry, one more live push.
    void incrRef();
    // One push of this token was cancelled.
    void canceled();
    // Asked by the queue owner for its front entry: true (and one queue entry fewer) when that
    // entry may go.
    bool canRemove();
    // Takes the result over; null when there is none or every push was cancelled.
    RenderResult* grabResult();
    // Destroys a held result made by the engine with that uid; true when it did.
    bool releaseOwnedByEngine(std::uint32_t engineUid);

    static void clearRenderResult(RenderResult* result);

    std::atomic<RenderResult*> mRenderResult;
    std::atomic<bool> mComputed;
    std::atomic<std::uint64_t> mPushRefs;
    std::atomic<std::uint64_t> mLiveRefs;
};

} // namespace Details
} // namespace Parvora
