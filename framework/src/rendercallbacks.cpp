/*
 * Default render callbacks do nothing: the outputComputed form with an unsigned long argument
 * forwards to the shorter form, runRenderProcess returns false and the other hooks are empty.
 */
#include <parvex/framework/rendercallbacks.h>

namespace Parvora
{

RenderCallbacks::RenderCallbacks() = default;

RenderCallbacks::~RenderCallbacks() = default;

void RenderCallbacks::outputComputed(unsigned int runUid, unsigned long, const GraphInstance* graph,
                                     OutputInstance* output)
{
    // The unsigned long argument is dropped here, and only the run uid, graph and output are
    // passed on.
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
