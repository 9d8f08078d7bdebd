/*
 * Routes the framework's aligned allocation and release through the global callbacks instance, and
 * gives the tagged placement new and delete pair a 16-byte alignment on that allocator.
 */
#include <parvex/framework/globalcallbacks.h>
#include <parvex/framework/memory.h>

namespace Parvora
{

void* alignedMalloc(std::size_t size, std::size_t alignment)
{
    return GlobalCallbacks::mInstance->memoryAlloc(size, alignment);
}

void alignedFree(void* pointer)
{
    GlobalCallbacks::mInstance->memoryFree(pointer);
}

} // namespace Parvora

void* operator new(std::size_t size, ParvoraMallocDummy*, const std::nothrow_t&) noexcept
{
    return Parvora::alignedMalloc(size, 16);
}

// The language calls this matching delete when a constructor run by the tagged placement new
// throws, so the block returns to the same allocator.
void operator delete(void* pointer, ParvoraMallocDummy*, const std::nothrow_t&) noexcept
{
    Parvora::alignedFree(pointer);
}
