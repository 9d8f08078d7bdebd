/*
 * Tracks per thread how deeply render loops nest, and turns a waiting call made inside one into an
 * exception or an abort.
 */
#include "loopthread.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace Parvora
{
namespace Details
{
namespace
{

// Per thread, so a loop on one thread never marks another; each InsideRenderLoop adds one for its
// lifetime.
thread_local int tLoopDepth = 0;

std::string refusal(const char* call)
{
    return std::string(call) +
           " was called from inside a render callback: it would wait for a render loop, and a callback never "
           "waits for one (see rendercallbacks.h)";
}

} // namespace

InsideRenderLoop::InsideRenderLoop()
{
    ++tLoopDepth;
}

InsideRenderLoop::~InsideRenderLoop()
{
    --tLoopDepth;
}

bool InsideRenderLoop::here()
{
    return tLoopDepth > 0;
}

void refuseInsideCallback(const char* call)
{
    if (InsideRenderLoop::here())
        throw std::logic_error(refusal(call));
}

void abortInsideCallback(const char* call)
{
    if (!InsideRenderLoop::here())
        return;
    std::fprintf(stderr, "Parvora: %s\n", refusal(call).c_str());
    std::abort();
}

} // namespace Details
} // namespace Parvora
