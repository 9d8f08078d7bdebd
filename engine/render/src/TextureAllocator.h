#pragma once

#include "parvex/parvex_engine.h"

#include <atomic>
#include <cstdint>

namespace pvx::render {

// Allocates the pixels of computed textures through a context's allocation callbacks. Every
// live block of this library is listed in one guarded registry, so that a texture can be
// released after its handle and context are gone, through any context of this library, and a
// pointer that is not a live block (released already, or never made here) is recognised
// without reading the memory around it. The allocator lives while its context or any of its
// textures does.
class TextureAllocator
{
public:
    static TextureAllocator* create();
    TextureAllocator(const TextureAllocator&) = delete;
    TextureAllocator& operator=(const TextureAllocator&) = delete;

    // Pixels of `bytes` bytes (64-byte aligned), or null when the allocation fails. Without
    // both callbacks the C library allocates.
    void* allocate(uint64_t bytes, ParvexAllocateFn allocateFn, ParvexFreeFn freeFn);
    // Frees pixels from allocate (of any allocator); false, freeing nothing, for a pointer
    // that is not a live block.
    static bool release(void* pixels);

    int64_t liveCount() const { return mLive.load(); }
    void retain() { ++mRefs; }
    void unref();

private:
    TextureAllocator() = default;
    ~TextureAllocator() = default;

    std::atomic<uint32_t> mRefs{1};
    std::atomic<int64_t> mLive{0};
};

} // namespace pvx::render
