#pragma once

// How a renderer hands computed outputs to the integration and offers it the render loop.
//
// outputComputed and runFailed run on the render thread, while the caller's thread may push, run,
// flush, switch the engine library or destroy the renderer (until the destruction has ended the
// render loop, a callback may still run), and other threads may destroy graph instances.
// The callbacks of all renderers run one at a time (the framework holds one lock around each).
// Inside them an integration may take the output's result, may destroy any graph instance (the
// one called for included, and instances other renderers call back on), and may push and launch
// asynchronous runs. It must not call what waits for a render loop, of this renderer or another:
// Renderer::flush, a synchronous Renderer::run (without Run_Asynchronous), switchEngineLibrary or
// a renderer's destruction would wait for a render thread that waits for this callback to end.
// Destroying a graph instance waits for a callback running on that instance, and for no other; no
// callback names it afterwards: a thread must not destroy one while it holds a lock that a
// callback takes.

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

    // Called on the render thread, at most once per run, when the run's own link or pass failed (a
    // linked binary the engine cannot load, an allocation failure) or a computed result could not
    // be kept: the run computes nothing more. The outputs it did not compute are dirty again from
    // the renderer's next call on the caller's side (push, run, flush), made inside this callback
    // too, so the next run that pushes their instances computes them from the instances' current
    // values. Other runs are not affected: a run launched before or after a failed one computes
    // from the values of its own pushes. The default does nothing.
    virtual void runFailed(unsigned int runUid, unsigned long runUserData, const char* reason);
};

} // namespace Parvora
