#include "largeblocks.h"

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>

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
            return removeAt(i).block;
    }
    return nullptr;
}

bool freeOrKeepBlock(void* block)
{
    const std::size_t bytes = block != nullptr ? malloc_usable_size(block) : 0;
    if (bytes < kLargeBlockBytes || bytes > kKeptBytesLimit)
    {
        std::free(block);
        return false;
    }
    KeptBlock pushedOut[kKeptBlocksLimit];
    std::size_t pushedOutCount = 0;
    {
        std::lock_guard<std::mutex> lock(gKeptMutex);
        while (gKeptCount == kKeptBlocksLimit || gKeptBytes + bytes > kKeptBytesLimit)
            pushedOut[pushedOutCount++] = removeAt(0);
        gKept[gKeptCount++] = KeptBlock{block, bytes};
        gKeptBytes += bytes;
    }
    for (std::size_t i = 0; i < pushedOutCount; ++i)
        std::free(pushedOut[i].block);
    return true;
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
