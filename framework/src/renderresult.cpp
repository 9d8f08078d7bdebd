#include <parvex/framework/renderresult.h>

#include "engine.h"

namespace Parvora
{

RenderResult::RenderResult(const TextureAgnostic& texture, ParvexContext_* context, Details::Engine* engine)
    : mTexture(texture), mOwned(true), mContext(context), mEngine(engine)
{
}

RenderResult::~RenderResult()
{
    if (mOwned && mEngine != nullptr)
    {
        try
        {
            mEngine->enqueueRelease(mTexture);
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
