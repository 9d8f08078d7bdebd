#pragma once

// Which render loops run on the calling thread. A render loop calls the integration back on its
// own thread (its render thread, or the thread an integration runs the loop on); a call made there
// that waits for that same loop to end or become idle would wait for itself. Such calls are
// refused at once instead. Loops nest: a callback may run another renderer's loop inline (through
// runRenderProcess), so a thread may hold several marks.

namespace Parvora
{
namespace Details
{

class RendererImpl;

// Marks, for its lifetime, the renderer's loop as running on this thread.
class LoopOnThisThread
{
public:
    explicit LoopOnThisThread(const RendererImpl& renderer);
    LoopOnThisThread(const LoopOnThisThread&) = delete;
    LoopOnThisThread& operator=(const LoopOnThisThread&) = delete;
    ~LoopOnThisThread();

    // The renderer's loop runs on this thread (the caller is inside one of its callbacks).
    static bool runs(const RendererImpl& renderer);

private:
    const RendererImpl* mRenderer;
    LoopOnThisThread* mOuter;
};

// Throws std::logic_error naming the call when the renderer's loop runs on this thread.
void refuseOnOwnLoop(const RendererImpl& renderer, const char* call);

// The same for a call that cannot throw (the renderer's destruction): prints why and aborts.
void abortOnOwnLoop(const RendererImpl& renderer, const char* call);

} // namespace Details
} // namespace Parvora
