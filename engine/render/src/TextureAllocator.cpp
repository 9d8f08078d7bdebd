#include "TextureAllocator.h"

#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace pvx::render {

namespace {

struct LiveBlock
{
    TextureAllocator* owner;
    ParvexFreeFn freeFn; // null: the block came from std::aligned_alloc
};

// The live blocks of this library by pixel address. Never destroyed, so that a texture
// released late in the process's exit still finds it.
struct Registry
{
    std::mutex mutex;
    std::unordered_map<void*, LiveBlock> blocks;
};

Registry& registry()
{
    static Registry* instance = new Registry();
    return *instance;
}

void freeBlock(void* pixels, ParvexFreeFn freeFn)
{
    if (freeFn)
        freeFn(pixels);
    else
        std::free(pixels);
}

} // namespace

TextureAllocator* TextureAllocator::create() { return new TextureAllocator(); }

void TextureAllocator::unref()
{
    if (--mRefs == 0)
        delete this;
}

void* TextureAllocator::allocate(uint64_t bytes, ParvexAllocateFn allocateFn, ParvexFreeFn freeFn)
{
    // Whole multiples of the alignment, as aligned_alloc requires, and never empty.
    uint64_t total = bytes == 0 ? 64 : (bytes + 63) & ~uint64_t(63);
    // The callbacks serve only as a pair: a block must go back to whoever gave it.
    bool useCallbacks = allocateFn && freeFn;
    void* pixels = useCallbacks ? allocateFn(total, 64) : std::aligned_alloc(64, size_t(total));
    if (!pixels)
        return nullptr;
    Registry& live = registry();
    try
    {
        std::lock_guard<std::mutex> lock(live.mutex);
        live.blocks.emplace(pixels, LiveBlock{this, useCallbacks ? freeFn : nullptr});
    }
    catch (...)
    {
        freeBlock(pixels, useCallbacks ? freeFn : nullptr);
        return nullptr;
    }
    retain();
    ++mLive;
    return pixels;
}

bool TextureAllocator::release(void* pixels)
{
    if (!pixels)
        return false;
    LiveBlock block{};
    {
        Registry& live = registry();
        std::lock_guard<std::mutex> lock(live.mutex);
        auto found = live.blocks.find(pixels);
        if (found == live.blocks.end())
            return false;
        block = found->second;
        live.blocks.erase(found);
    }
    freeBlock(pixels, block.freeFn);
    --block.owner->mLive;
    block.owner->unref();
    return true;
}

} // namespace pvx::render
