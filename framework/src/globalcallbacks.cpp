#include <parvex/framework/globalcallbacks.h>

#include <cstdlib>

#include "largeblocks.h"

namespace Parvora
{
namespace
{

// Holds the default callbacks without ever running their destructor, so that frees made while
// static objects are destroyed at exit still reach a live object.
union DefaultCallbacksHolder
{
    constexpr DefaultCallbacksHolder() noexcept : mObject() {}
    ~DefaultCallbacksHolder() {}

    GlobalCallbacks mObject;
};

// Constant-initialised: usable before any dynamic initialiser of the process runs.
DefaultCallbacksHolder gDefaultGlobalCallbackInstance;

} // namespace

GlobalCallbacks* GlobalCallbacks::mInstance = &gDefaultGlobalCallbackInstance.mObject;

GlobalCallbacks::~GlobalCallbacks() = default;

unsigned int GlobalCallbacks::getEnabledMask() const
{
    return 0;
}

void GlobalCallbacks::renderCacheEvict(std::uint64_t, const void*, std::size_t) {}

void GlobalCallbacks::renderCacheFetch(std::uint64_t, void*, std::size_t) {}

void GlobalCallbacks::renderCacheRemove(std::uint64_t) {}

void* GlobalCallbacks::memoryAlloc(std::size_t size, std::size_t alignment)
{
    // posix_memalign refuses alignments below the pointer size, so those are raised (a stricter
    // alignment still satisfies the request); an alignment that is not a power of two is an error.
    if (alignment < sizeof(void*))
        alignment = sizeof(void*);
    if ((alignment & (alignment - 1)) != 0)
        return nullptr;
    void* block = Details::takeKeptBlock(size, alignment);
    if (block != nullptr)
        return block;
    if (posix_memalign(&block, alignment, size) != 0)
        return nullptr;
    return block;
}

void GlobalCallbacks::memoryFree(void* pointer)
{
    Details::freeOrKeepBlock(pointer);
}

void GlobalCallbacks::loadInputImage(InputInstanceImage&, const string&) {}

string GlobalCallbacks::getImageFilepath(const InputImage&)
{
    return string();
}

void GlobalCallbacks::setInstance(GlobalCallbacks* instance)
{
    mInstance = instance;
}

} // namespace Parvora
