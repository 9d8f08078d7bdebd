#pragma once

// How a renderer hands computed outputs to the integration and offers it the render loop.
//
// outputComputed and runFailed run on the render thread, while the caller's thread may push, run,
// flush, switch the engine library or destroy the renderer (until the destruction has ended the
// render loop, a callback may still run), and other threads may destroy graph instances.
// Inside them an integration may take the output's result and may destroy graph instances, the
// one called for included. It must not call what waits for the render loop: Renderer::flush, a
// synchronous Renderer::run (without Run_Asynchronous), switchEngineLibrary or the renderer's
// destruction would wait for the render thread, which is itself, for ever. Destroying a graph
// instance waits for a callback running on that instance and no callback names it afterwards: a
// thread must not destroy one while it holds a lock that the callback takes.

#include <parvex/framework/platform.h>

namespace Parvora
{

class GraphInstance;
class OutputInstance;

class RenderCallbacks
{
public:
    RenderCallbacks();
    virtual ~RenderCallbacks();

    // Called on the render thread once per computed output. The default forwards to the
    // three-argument overload, so an integration may override either one.
    virtual void outputComputed(unsigned int runUid, unsigned long runUserData, const GraphInstance* graph,
                                OutputInstance* output);
    virtual void outputComputed(unsigned int runUid, const GraphInstance* graph, OutputInstance* output);

    // Offered the render loop once when the render process starts; true means the integration runs
    // it, false makes the framework start its own thread.
    virtual bool runRenderProcess(void (*renderLoop)(void*), void* argument);

    // Called before each engine context is initialised with a zeroed device record.
    virtual void fillParvexDevice(ParvexEngineIDEnum engineId, ParvexDevice_* device);

    // Called on the render thread when a run fails there (a linked binary the engine cannot load,
    // an allocation failure): the run computes nothing more and its outputs stay dirty for the
    // next run. The default does nothing.
    virtual void runFailed(unsigned int runUid, unsigned long runUserData, const char* reason);
};

} // namespace Parvora
