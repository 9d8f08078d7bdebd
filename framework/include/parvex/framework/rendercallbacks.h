#pragma once

// How a renderer hands computed outputs to the integration and offers it the render loop, and what
// an integration may do inside a callback. This is the one statement of that contract; the other
// headers refer to it.
//
// Where callbacks run. outputComputed, runFailed and fillParvexDevice run inside a renderer's render
// loop: on its render thread, or on the thread an integration runs the loop on (runRenderProcess).
// The callbacks of one renderer run one at a time; those of different renderers may run at once, and
// no renderer waits for another renderer's callbacks.
//
// A callback never waits for a render loop to go idle or end, whichever renderer's: the loop it
// would wait for may be its own, or be waiting for it through other callbacks. (A push made on a
// renderer while it switches its engine may wait while the switch drops its states: see below.)
// Inside any render callback, on every renderer (its own and any other):
// - allowed, also while other threads call the same renderer: push, an asynchronous run
//   (Run_Asynchronous), cancel, cancelAll, isPending, hold, resume, setOptions, setRenderCallbacks,
//   taking an output's result, and destroying a graph instance (see below);
// - refused: Renderer::flush, a synchronous Renderer::run and Renderer::switchEngineLibrary throw
//   std::logic_error naming the call, and the renderer changes nothing; a renderer's destruction
//   prints why and stops the process (a destructor cannot throw).
//
// Whose pushes a run launches: every push made on the renderer since its previous launch, whichever
// thread made it, under the run's user value. A vector push lands whole in one run. An integration
// that pushes from callbacks and from its own thread orders those pushes and runs itself.
//
// An engine switch is one step against launches. Like a flush, it first waits until the loop is
// idle: while other threads or the renderer's own callbacks keep launching runs it waits, and it
// goes on once they stop. From then until the new library is bound no loop is launched: a run made
// on the renderer meanwhile (from another renderer's callback, or another thread) is launched but
// waits, and the new engine computes it (a synchronous run made meanwhile returns once it has). A
// push made meanwhile waits only while the switch drops the old engine's states, never for a loop.
// The switch then waits only for a loop that has nothing to compute, calls no callback and waits
// for no lock of the renderer's callers, so that wait ends whatever the callbacks do: an
// integration that runs several renderers' loops on one thread of its own may have a callback on
// that thread push and run on a renderer that is switching; the loop that ends the switch runs
// there once that callback returns.
//
// A callback may destroy any graph instance (every instance is owned by shared pointers). While a
// callback runs on an instance, the render loop holds a share of it: dropping the other shares, on
// any thread, never waits for the callback, and the instance is destroyed after the callback has
// returned (on the thread that runs the loop, when that share was the last). No callback names an
// instance whose destruction has begun. An instance keeps alive what it reads (its description and
// its package's core), so its package may be destroyed while a render thread still holds it.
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

    // Called inside the render loop, on whichever thread runs it, once per computed output. The
    // default forwards to the three-argument overload, so an integration may override either one.
    virtual void outputComputed(unsigned int runUid, unsigned long runUserData, const GraphInstance* graph,
                                OutputInstance* output);
    virtual void outputComputed(unsigned int runUid, const GraphInstance* graph, OutputInstance* output);

    // Offered the render loop each time the renderer launches it: true means the integration runs
    // it (at once, or on a thread of its own), false makes the framework start its own thread, which
    // keeps the loop until an engine switch or the renderer's end (unless a late call, below, has
    // taken that launch: then no thread is started, and the next run, resume or flush is offered the
    // loop again). A loop the integration runs ends when it goes idle, and the next run, resume or
    // flush launches it again; an engine switch and the renderer's end launch it once more so that
    // it releases the engine. It makes no call on the renderer itself.
    //
    // An exception means it did not take the loop: it reaches the caller of the run (resume, flush),
    // whose job stays launched for the next launch (textures a flush was to hand back stay queued
    // for the next loop). A call that waits for the loop meanwhile on another thread (a flush, a
    // synchronous run) never waits for a launch that nobody makes: it launches the loop itself, and
    // an exception of that offer reaches it in turn. During an engine switch (for every launch from
    // when it starts waiting for the loop until it returns, whoever makes it) and at the renderer's
    // end, the framework's own thread takes the loop instead, and the switch or the end goes on.
    //
    // One loop runs per launch, and an exception touches only the launch of the offer that threw.
    // When it throws once renderLoop has begun (called at once, or by a thread it was handed to,
    // before the exception reached the renderer), that loop runs as taken: the exception still
    // reaches the caller of the run (resume, flush), a switch or the end goes on with that loop, and
    // a later launch (another thread's run, made once that loop went idle) keeps its own offer.
    // When the exception comes first, the renderer gives the launch back. renderLoop is not told
    // which launch it is called for, so a late call (for a launch given back, or one that another
    // loop has taken) does this:
    // - while no launch is claimed, it returns at once and does nothing; a run whose launch was given
    //   back waits for the next run, resume or flush (or a call that waits for the loop, above),
    //   which launches the loop again;
    // - when a later launch is claimed and its loop has not started yet, it runs that launch's loop,
    //   on its own thread, until it goes idle, and so computes every run launched so far. The later
    //   launch's own call of renderLoop then returns at once and does nothing, and when its offer
    //   answers false no thread is started. When its offer throws, the exception still reaches the
    //   caller of that run (resume, flush), although the late call computed the run: the exception
    //   does not mean the run was not computed, and an integration that answers it by pushing and
    //   running the same work again computes it twice.
    // The renderer cannot wait for a renderLoop it was not told of: whatever this has handed on
    // must have been called, or dropped, by the time the renderer's destruction returns (so an
    // integration that hands the loop on does not throw at the renderer's end).
    virtual bool runRenderProcess(void (*renderLoop)(void*), void* argument);

    // Called before each engine context is initialised with a zeroed device record.
    virtual void fillParvexDevice(ParvexEngineIDEnum engineId, ParvexDevice_* device);

    // Called inside the render loop, on whichever thread runs it, at most once per run, when the
    // run's own link or pass failed (a linked binary the engine cannot load, an allocation failure)
    // or a computed result could not be kept: the run computes nothing more. A run cancelled before
    // that computes nothing and is never reported. The outputs it did not compute are dirty again
    // from the renderer's next call on the caller's side (push, run, flush), made inside this
    // callback too, so the next run that pushes their instances computes them from the instances'
    // current values. Other runs are not affected: each computes from the values its pushes carry (see
    // Renderer::run). The default does nothing.
    virtual void runFailed(unsigned int runUid, unsigned long runUserData, const char* reason);
};

} // namespace Parvora
