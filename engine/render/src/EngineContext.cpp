/*
 * Stores one context's callbacks by id and creates the texture allocator whose single reference
 * the context drops when it is destroyed.
 */
#include "EngineContext.h"

namespace pvx::render {

EngineContext::EngineContext() : mAllocator(TextureAllocator::create()) {}

EngineContext::~EngineContext() { mAllocator->unref(); }

// Only the listed ids are stored; any other id leaves the table untouched and returns out of
// range.
uint32_t EngineContext::setCallback(uint32_t id, ParvexCallbackFn callback)
{
    switch (id)
    {
    case ParvexCallback_OutputCompleted:
    case ParvexCallback_JobCompleted:
    case ParvexCallback_Allocate:
    case ParvexCallback_Free:
    case ParvexCallback_InputImageLock:
    case ParvexCallback_InputImageUnlock:
    case ParvexCallback_CacheEvict:
        mCallbacks[id] = callback;
        return Parvex_Success;
    default: return Parvex_ErrorOutOfRange;
    }
}

} // namespace pvx::render
