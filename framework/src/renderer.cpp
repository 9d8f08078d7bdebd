/*
 * A thin public renderer: every call is forwarded to the one RendererImpl made in the constructor
 * and held until the destructor, which frees it before reporting the renderer gone to the
 * large-block bookkeeping.
 */
#include <parvex/framework/renderer.h>

#include "largeblocks.h"
#include "newobject.h"
#include "rendererimpl.h"

namespace Parvora
{

Renderer::Renderer(const RenderOptions& options, void* engineLibrary)
    : mRendererImpl(Details::newObject<Details::RendererImpl>(options, engineLibrary))
{
    // Paired with rendererDestroyed in the destructor; it runs only once the implementation has
    // been built.
    Details::rendererCreated();
}

// The renderer's own memory is freed first, so that the last renderer's going hands back the
// large blocks its outputs and jobs leave kept.
Renderer::~Renderer()
{
    mRendererImpl.reset();
    Details::rendererDestroyed();
}

bool Renderer::push(GraphInstance& instance)
{
    return mRendererImpl->push(instance);
}

void Renderer::push(const vector<shared_ptr<GraphInstance>>& instances)
{
    mRendererImpl->push(instances);
}

unsigned int Renderer::run(unsigned int flags, std::size_t userData)
{
    // Without Run_Asynchronous this waits until the loop is idle; the answer is the run's uid, or
    // 0 when nothing was launched.
    return mRendererImpl->run(flags, userData);
}

bool Renderer::cancel(unsigned int runUid)
{
    return mRendererImpl->cancel(runUid);
}

bool Renderer::cancelAll()
{
    // A uid of 0 cancels the job at the head of the active chain; the answer is false when no job
    // is active.
    return mRendererImpl->cancel(0);
}

bool Renderer::isPending(unsigned int runUid) const
{
    // The newest job with this uid counts: true only while it is Pending or Computing and not
    // canceled.
    return mRendererImpl->isPending(runUid);
}

void Renderer::hold()
{
    mRendererImpl->hold();
}

void Renderer::resume()
{
    mRendererImpl->resume();
}

void Renderer::flush()
{
    mRendererImpl->flush();
}

void Renderer::setOptions(const RenderOptions& options)
{
    mRendererImpl->setOptions(options);
}

void Renderer::setRenderCallbacks(RenderCallbacks* callbacks)
{
    mRendererImpl->setRenderCallbacks(callbacks);
}

bool Renderer::switchEngineLibrary(void* engineLibrary)
{
    return mRendererImpl->switchEngineLibrary(engineLibrary);
}

EngineVersionInfo Renderer::getCurrentVersion() const
{
    return mRendererImpl->getCurrentVersion();
}

} // namespace Parvora
