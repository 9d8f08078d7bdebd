#include <parvex/framework/rendercallbacks.h>

#include "callbacklock.h"

namespace Parvora
{

RenderCallbacks::RenderCallbacks() = default;

RenderCallbacks::~RenderCallbacks() = default;

void RenderCallbacks::outputComputed(unsigned int runUid, unsigned long, const GraphInstance* graph,
                                     OutputInstance* output)
{
    outputComputed(runUid, graph, output);
}

void RenderCallbacks::outputComputed(unsigned int, const GraphInstance*, OutputInstance*) {}

bool RenderCallbacks::runRenderProcess(void (*)(void*), void*)
{
    return false;
}

void RenderCallbacks::fillParvexDevice(ParvexEngineIDEnum, ParvexDevice_*) {}

void RenderCallbacks::runFailed(unsigned int, unsigned long, const char*) {}

} // namespace Parvora

namespace Parvora
{
namespace Details
{

std::recursive_mutex& callbackLock()
{
    static std::recursive_mutex lock;
    return lock;
}

} // namespace Details
} // namespace Parvora
