#pragma once

// The render facade: push graph instances, run, and receive each computed output through
// RenderCallbacks on the render thread. What may be called from inside a callback, whose pushes a
// run launches and how an engine switch meets launches: see rendercallbacks.h.

#include <parvex/framework/graphinstance.h>
#include <parvex/framework/memory.h>
#include <parvex/framework/platform.h>
#include <parvex/framework/rendercallbacks.h>
#include <parvex/framework/renderoptions.h>
#include <parvex/framework/renderresult.h>

#include <cstddef>
#include <memory>

namespace Parvora
{

namespace Details
{
class RendererImpl;
}

class Renderer
{
public:
    // Run flags.
    enum RunFlags : unsigned int
    {
        // Answer at once instead of waiting until the render loop is idle.
        Run_Asynchronous = 0x1,
        // Cancel the launched jobs and re-create them after the new one, without the outputs it
        // computes.
        Run_Replace = 0x2,
        // Cancel the launched jobs and re-create them after the new one runs first; their pushes of
        // an instance the new job pushes compute from the new job's values of it.
        Run_First = 0x4,
        // With 0x2 or 0x4: leave the job being computed alone and do not stop the engine.
        Run_PendingOnly = 0x8
    };

    // A null library handle keeps the CPU engine linked beside the framework; any other is a
    // dlopen handle of an engine library.
    explicit Renderer(const RenderOptions& options = RenderOptions(), void* engineLibrary = nullptr);
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    // Waits for the render loop to end. Inside a callback it cannot wait: it prints why and stops
    // the process (see rendercallbacks.h).
    ~Renderer();

    // Pushes one graph instance into the job being built; true when it asks for an output.
    bool push(GraphInstance& instance);
    // Pushes every instance, in order, into the job being built in one step.
    void push(const vector<shared_ptr<GraphInstance>>& instances);
    // Launches the job being built; answers its run uid, 0 when nothing was launched. Without
    // Run_Asynchronous it waits until the render loop is idle (refused inside a callback).
    //
    // What a run computes from: each push keeps its instance's values whole, and the engine is given
    // whatever it lacks of them when the push is computed, so a run computes from the values of its
    // own pushes, whatever became of the runs before it (cancelled, replaced, held or failed). One
    // exception: the runs a Run_First run displaces are re-created behind it, and their pushes of an
    // instance that the Run_First run pushes compute from that run's values of it (of its last push).
    unsigned int run(unsigned int flags = 0, std::size_t userData = 0);
    // Cancels one launched job of the active chain.
    bool cancel(unsigned int runUid);
    // Cancels the whole active chain.
    bool cancelAll();
    bool isPending(unsigned int runUid) const;
    void hold();
    // Ends a hold, and wakes or launches the render loop when launched work waits (also after a
    // launch whose runRenderProcess threw).
    void resume();
    // Resumes, waits until the render loop is idle and frees finished jobs (refused inside a
    // callback).
    void flush();
    void setOptions(const RenderOptions& options);
    void setRenderCallbacks(RenderCallbacks* callbacks);
    // Switches to another engine library (null: the linked CPU engine); false when refused. Waits
    // for the render loop to end (refused inside a callback). Untaken results of the old engine and
    // every graph state go; the pushes of the job being built stay, and the next run computes them
    // with the new engine.
    bool switchEngineLibrary(void* engineLibrary);
    EngineVersionInfo getCurrentVersion() const;

    std::unique_ptr<Details::RendererImpl, deleter<Details::RendererImpl>> mRendererImpl;
};

} // namespace Parvora
