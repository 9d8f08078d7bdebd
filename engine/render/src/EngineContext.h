#pragma once

#include "TextureAllocator.h"
#include "parvex/parvex_engine.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace pvx::render {

// The callbacks of one context and the allocator of its textures. Callbacks are read at
// each use and may be set from another thread.
class EngineContext
{
public:
    EngineContext();
    ~EngineContext();
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    uint32_t setCallback(uint32_t id, ParvexCallbackFn callback);
    template <typename Fn> Fn callback(ParvexCallbackId id) const
    {
        return reinterpret_cast<Fn>(mCallbacks[size_t(id)].load());
    }
    TextureAllocator& allocator() { return *mAllocator; }

private:
    std::array<std::atomic<ParvexCallbackFn>, 12> mCallbacks{};
    TextureAllocator* mAllocator; // one reference, dropped with the context
};

} // namespace pvx::render

// The C context: kept alive by the caller's reference and by every handle made in it.
struct ParvexContext_
{
    pvx::render::EngineContext context;
    std::atomic<uint32_t> refs{1};

    void retain() { ++refs; }
    void unref()
    {
        if (--refs == 0)
            delete this;
    }
};
