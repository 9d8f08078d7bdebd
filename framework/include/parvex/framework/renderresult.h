#pragma once

// One computed texture handed over by a render token. Whoever grabs it owns it; while it still
// owns its texture, destroying it queues the texture for release by the engine that made it.

#include <parvex/framework/memory.h>
#include <parvex/framework/platform.h>

#include <memory>

namespace Parvora
{

namespace Details
{
class Engine;
}

class RenderResult
{
public:
    // Copies the texture record; the result owns the texture.
    RenderResult(const TextureAgnostic& texture, ParvexContext_* context, Details::Engine* engine);
    RenderResult(const RenderResult&) = delete;
    RenderResult& operator=(const RenderResult&) = delete;
    // When the texture is still owned, hands it to the engine's release queue (never to the engine
    // directly: the engine releases it later on the render thread).
    virtual ~RenderResult();

    // A copy of the texture record; the caller takes the texture over and must release it.
    TextureAgnostic releaseTexture();

    // The texture as a platform-0 record; throws std::logic_error("isPlatformMatch(texture)")
    // for a texture of another platform.
    const ParvexTexture_& getTexture(IntToType<0>* platform = nullptr) const;

    TextureAgnostic mTexture;
    bool mOwned;
    ParvexContext_* mContext;
    Details::Engine* mEngine;
};

// Sole owner of a result taken out of a render token.
using RenderResultPtr = std::unique_ptr<RenderResult, deleter<RenderResult>>;

} // namespace Parvora
