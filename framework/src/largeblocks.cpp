#include "largeblocks.h"

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>

#if PARVEX_POISON_KEPT_BLOCKS
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(address, bytes) ((void)(address), (void)(bytes))
#define ASAN_UNPOISON_MEMORY_REGION(address, bytes) ((void)(address), (void)(bytes))
#endif

namespace Parvora
{
namespace Details
{
namespace
{

struct KeptBlock
{
    void* block;
    std::size_t bytes; // usable bytes
};

// Constant-initialised and never destroyed: blocks are freed during the process's exit too.
std::mutex gKeptMutex;
KeptBlock gKept[kKeptBlocksLimit]; // the oldest first; guarded by gKeptMutex
std::size_t gKeptCount = 0;
std::size_t gKeptBytes = 0;
std::size_t gLiveRenderers = 0; // guarded by gKeptMutex

// Takes entry i out of the list; under gKeptMutex.
KeptBlock removeAt(std::size_t i)
{
    KeptBlock taken = gKept[i];
    for (std::size_t j = i + 1; j < gKeptCount; ++j)
        gKept[j - 1] = gKept[j];
    --gKeptCount;
    gKeptBytes -= taken.bytes;
    return taken;
}

// Keeps a large block while a renderer lives, pushing the oldest kept ones out beyond the
// limits: false when no renderer lives.
bool keep(void* block, std::size_t bytes)
{
    KeptBlock pushedOut[kKeptBlocksLimit];
    std::size_t pushedOutCount = 0;
    {
        std::lock_guard<std::mutex> lock(gKeptMutex);
        if (gLiveRenderers == 0)
            return false;
        while (gKeptCount == kKeptBlocksLimit || gKeptBytes + bytes > kKeptBytesLimit)
            pushedOut[pushedOutCount++] = removeAt(0);
        // Poisoned before another thread can take it out and unpoison it.
        ASAN_POISON_MEMORY_REGION(block, bytes);
        gKept[gKeptCount++] = KeptBlock{block, bytes};
        gKeptBytes += bytes;
    }
    for (std::size_t i = 0; i < pushedOutCount; ++i)
        std::free(pushedOut[i].block);
    return true;
}

} // namespace

void* takeKeptBlock(std::size_t size, std::size_t alignment)
{
    if (size < kLargeBlockBytes)
        return nullptr;
    std::lock_guard<std::mutex> lock(gKeptMutex);
    // The newest first: its pages are the likeliest to be in the caches still.
    for (std::size_t i = gKeptCount; i-- > 0;)
    {
        const KeptBlock& kept = gKept[i];
        if (kept.bytes >= size && kept.bytes - size <= size / 4 &&
            reinterpret_cast<std::uintptr_t>(kept.block) % alignment == 0)
        {
            void* block = removeAt(i).block;
            // Only the part asked for: a use beyond it, in the block's slack, is still reported.
            ASAN_UNPOISON_MEMORY_REGION(block, size);
            return block;
        }
    }
    return nullptr;
}

bool freeOrKeepBlock(void* block)
{
    const std::size_t bytes = block != nullptr ? malloc_usable_size(block) : 0;
    if (bytes < kLargeBlockBytes || bytes > kKeptBytesLimit || !keep(block, bytes))
    {
        std::free(block);
        return false;
    }
    return true;
}

void rendererCreated()
{
    std::lock_guard<std::mutex> lock(gKeptMutex);
    ++gLiveRenderers;
}

void rendererDestroyed()
{
    {
        std::lock_guard<std::mutex> lock(gKeptMutex);
        if (--gLiveRenderers > 0)
            return;
    }
    freeKeptBlocks();
}

void freeKeptBlocks()
{
    std::lock_guard<std::mutex> lock(gKeptMutex);
    while (gKeptCount > 0)
        std::free(removeAt(0).block);
}

std::size_t keptBlockCount()
{
    std::lock_guard<std::mutex> lock(gKeptMutex);
    return gKeptCount;
}

} // namespace Details
} // namespace Parvora
