#pragma once

// How a renderer hands computed outputs to the integration and offers it the render loop.
//
// outputComputed, runFailed and fillParvexDevice run inside the renderer's render loop: on its
// render thread, or on the thread an integration runs the loop on (runRenderProcess). The callbacks
// of one renderer run one at a time; those of different renderers may run at once, and no renderer
// waits for another renderer's callbacks.
//
// Inside a callback an integration may take the output's result, push, launch asynchronous runs,
// cancel, hold and resume on this renderer (also while the caller's thread makes the same calls),
// make any call on another renderer (a synchronous run, a flush, an engine switch or its destruction
// included), and destroy any graph instance (the one called back on included). It must not call
// what waits for this renderer's own loop, which waits for the callback to return:
// Renderer::flush, a synchronous Renderer::run (without Run_Asynchronous) and switchEngineLibrary
// throw std::logic_error there; the renderer's destruction there stops the process with a message
// (a destructor cannot throw).
//
// A callback may destroy any graph instance (every instance is owned by shared pointers). While a
// callback runs on an instance, the render loop holds a share of it: dropping the other shares, on
// any thread, never waits for the callback, and the instance is destroyed after the callback has
// returned (on the render thread, when that share was the last). No callback names an instance
// whose destruction has begun. An instance keeps alive what it reads (its description and its
// package's core), so its package may be destroyed while a render thread still holds it.
//
// What the integration must not hold: a lock that a renderer's callbacks take, while it makes a
// call that waits for that renderer's loop (flush, a synchronous run, switchEngineLibrary, the
// renderer's destruction).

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
    // values. Other runs are not affected: each computes from the values its pushes carry (see
    // Renderer::run). The default does nothing.
    virtual void runFailed(unsigned int runUid, unsigned long runUserData, const char* reason);
};

} // namespace Parvora
