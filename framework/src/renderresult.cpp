#include <parvex/framework/renderresult.h>

#include "engine.h"

namespace Parvora
{

RenderResult::RenderResult(const TextureAgnostic& texture, ParvexContext_* context, Details::Engine* engine,
                           TextureReleaseFn release)
    : mTexture(texture), mOwned(true), mContext(context), mEngine(engine), mRelease(release)
{
}

RenderResult::~RenderResult()
{
    if (mOwned && mEngine != nullptr)
    {
        try
        {
            mEngine->enqueueRelease(mTexture, mContext, mRelease);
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
