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

// The live blocks of this library by pixel address, made with the first block. The map is not
// a static object: a texture released late in the process's exit must still find it. It is
// freed when the library unloads with no block left.
std::mutex gLiveMutex;
std::unordered_map<void*, LiveBlock>* gLiveBlocks = nullptr; // guarded by gLiveMutex

__attribute__((destructor)) void dropEmptyRegistry()
{
    std::lock_guard<std::mutex> lock(gLiveMutex);
    if (gLiveBlocks && gLiveBlocks->empty())
    {
        delete gLiveBlocks;
        gLiveBlocks = nullptr;
    }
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
    try
    {
        std::lock_guard<std::mutex> lock(gLiveMutex);
        if (!gLiveBlocks)
            gLiveBlocks = new std::unordered_map<void*, LiveBlock>();
        gLiveBlocks->emplace(pixels, LiveBlock{this, useCallbacks ? freeFn : nullptr});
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
        std::lock_guard<std::mutex> lock(gLiveMutex);
        if (!gLiveBlocks)
            return false;
        auto found = gLiveBlocks->find(pixels);
        if (found == gLiveBlocks->end())
            return false;
        block = found->second;
        gLiveBlocks->erase(found);
    }
    freeBlock(pixels, block.freeFn);
    --block.owner->mLive;
    block.owner->unref();
    return true;
}

} // namespace pvx::render
