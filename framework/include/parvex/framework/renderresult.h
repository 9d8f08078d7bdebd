#pragma once

// One computed texture handed over by a render token. Whoever grabs it owns it; while it still
// owns its texture, destroying it queues the texture for release by the engine that made it.

#include <parvex/framework/memory.h>
#include <parvex/framework/platform.h>

#include <cstdint>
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
    // The engine library's texture release, through which the texture goes back to the library
    // that made it.
    using TextureReleaseFn = std::uint32_t (*)(ParvexContext_*, const ParvexTexture_*);

    // Copies the texture record; the result owns the texture. Without a release function the
    // texture goes to whatever library the engine binding holds when it is released.
    RenderResult(const TextureAgnostic& texture, ParvexContext_* context, Details::Engine* engine,
                 TextureReleaseFn release = nullptr);
    RenderResult(const RenderResult&) = delete;
    RenderResult& operator=(const RenderResult&) = delete;
    // When the texture is still owned, hands it to the engine's release queue (the engine releases
    // it later on the render thread). A result that outlives its engine releases the texture
    // itself, through the library that made it.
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
    TextureReleaseFn mRelease;
    // The uid of the engine that made the result (0 without one): tells whether mEngine is still
    // that engine without reaching it.
    std::uint32_t mEngineUid;
};

// Sole owner of a result taken out of a render token.
using RenderResultPtr = std::unique_ptr<RenderResult, deleter<RenderResult>>;

} // namespace Parvora
