#pragma once

// Whether the calling thread runs a render loop, that is: whether the integration's code running
// on it is inside a render callback. A callback never waits for a render loop, whichever renderer's:
// the loop it would wait for may be its own, or be waiting, through other callbacks, for it. The
// calls that wait for a loop are refused there at once. Loops nest (a callback may run another
// renderer's loop inline, through runRenderProcess): the mark is a depth.

namespace Parvora
{
namespace Details
{

// Marks, for its lifetime, the calling thread as running a render loop.
class InsideRenderLoop
{
public:
    InsideRenderLoop();
    InsideRenderLoop(const InsideRenderLoop&) = delete;
    InsideRenderLoop& operator=(const InsideRenderLoop&) = delete;
    ~InsideRenderLoop();

    // The calling thread runs a render loop (the caller is inside a render callback).
    static bool here();
};

// Throws std::logic_error naming the call when the calling thread is inside a render callback.
void refuseInsideCallback(const char* call);

// The same for a call that cannot throw (a renderer's destruction): prints why and aborts.
void abortInsideCallback(const char* call);

} // namespace Details
} // namespace Parvora
