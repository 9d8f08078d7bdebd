#include <parvex/framework/renderresult.h>

#include "engine.h"

namespace Parvora
{

RenderResult::RenderResult(const TextureAgnostic& texture, ParvexContext_* context, Details::Engine* engine,
                           TextureReleaseFn release)
    : mTexture(texture), mOwned(true), mContext(context), mEngine(engine), mRelease(release),
      mEngineUid(engine != nullptr ? engine->mInstanceUid : 0)
{
}

RenderResult::~RenderResult()
{
    if (mOwned && mEngine != nullptr)
    {
        try
        {
            if (!Details::Engine::enqueueIfLive(mEngine, mEngineUid, mTexture, mContext, mRelease))
                Details::Engine::releaseNow(mTexture, mContext, mRelease);
        }
        catch (...)
        {
            // The queue could not grow: the texture is left to its context rather than letting
            // an exception leave a destructor.
        }
    }
}

TextureAgnostic RenderResult::releaseTexture()
{
    mOwned = false;
    return mTexture;
}

const ParvexTexture_& RenderResult::getTexture(IntToType<0>* platform) const
{
    return castToConcrete(mTexture, platform);
}

} // namespace Parvora
