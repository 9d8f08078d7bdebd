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

thread_local LoopOnThisThread* tInnermostLoop = nullptr;

std::string refusal(const char* call)
{
    return std::string(call) +
           " was called from inside a render callback of the same renderer: it would wait for the render "
           "loop that is waiting for the callback to return";
}

} // namespace

LoopOnThisThread::LoopOnThisThread(const RendererImpl& renderer) : mRenderer(&renderer), mOuter(tInnermostLoop)
{
    tInnermostLoop = this;
}

LoopOnThisThread::~LoopOnThisThread()
{
    tInnermostLoop = mOuter;
}

bool LoopOnThisThread::runs(const RendererImpl& renderer)
{
    for (const LoopOnThisThread* mark = tInnermostLoop; mark != nullptr; mark = mark->mOuter)
        if (mark->mRenderer == &renderer)
            return true;
    return false;
}

void refuseOnOwnLoop(const RendererImpl& renderer, const char* call)
{
    if (LoopOnThisThread::runs(renderer))
        throw std::logic_error(refusal(call));
}

void abortOnOwnLoop(const RendererImpl& renderer, const char* call)
{
    if (!LoopOnThisThread::runs(renderer))
        return;
    std::fprintf(stderr, "Parvora: %s\n", refusal(call).c_str());
    std::abort();
}

} // namespace Details
} // namespace Parvora
