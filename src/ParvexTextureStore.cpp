#include "ParvexTextureStore.h"

#include <cstdio>
#include <cstdlib>

#include <parvex/framework/renderresult.h>

#include "ParvexHelpers.h"

namespace {

// Conversions to host images are made on the main thread only; anything else is a
// programming error that stops the program, in every build.
void requireMainThread(const char* function)
{
    if (!CZtUser_ThreadService().IsMainThread()) {
        std::fprintf(stderr, "ParvexRegistry:41: %s: Assertion `(CZtUser_ThreadService().IsMainThread())' failed.\n",
            function);
        std::abort();
    }
}

} // namespace

void ParvexTextureStore::addUnresolvedTexture(Parvora::OutputInstance* output, Parvora::RenderResult* result,
    ResultColourSpace colourSpace)
{
    if (!result)
        return;
    Unresolved owned{Parvora::shared_ptr<Parvora::RenderResult>(result), colourSpace};
    Parvora::shared_ptr<Parvora::RenderResult> older;
    {
        CZtArmLockedMutex lock(mMutex);
        Unresolved& slot = mUnresolvedTextures[output];
        older = std::move(slot.result);
        slot = std::move(owned);
    }
    // The older result goes back to its engine outside the lock.
}

bool ParvexTextureStore::getResolvedTexture(Parvora::OutputInstance* output, CZtUser_Image& image, bool toSRGB,
    bool withoutAlpha, bool* otherColourSpace)
{
    requireMainThread("getResolvedTexture");
    if (otherColourSpace)
        *otherColourSpace = false;
    Parvora::shared_ptr<Parvora::RenderResult> stale;
    {
        CZtArmLockedMutex lock(mMutex);
        auto waiting = mUnresolvedTextures.find(output);
        if (waiting != mUnresolvedTextures.end()) {
            if (waiting->second.colourSpace.sRGB != toSRGB) {
                // Made for the clip's other colour space: computed, and maybe encoded, for
                // that one. It goes back to its engine outside the lock.
                stale = std::move(waiting->second.result);
                mUnresolvedTextures.erase(waiting);
                if (otherColourSpace)
                    *otherColourSpace = true;
            } else {
                Resolved& cached = mResolvedTextures[output];
                // The cached image is overwritten only when the store holds its one
                // reference: an image handed out earlier keeps its pixels.
                CZtUser_Image reusable;
                if (cached.image.test() && cached.image.raw()->refCount() == 1) {
                    reusable = cached.image;
                    cached.image.clear();
                }
                const bool encode = toSRGB && !waiting->second.colourSpace.encoded;
                cached.image = convertImage(waiting->second.result.get(), reusable, encode, withoutAlpha);
                cached.sRGB = toSRGB;
                image = cached.image;
                mUnresolvedTextures.erase(waiting);
                return true;
            }
        }
    }
    stale.reset();
    auto cached = mResolvedTextures.find(output);
    if (cached == mResolvedTextures.end())
        return false;
    // An image converted for the other colour space stays only to lend its memory to the
    // next conversion.
    if (cached->second.sRGB != toSRGB) {
        if (otherColourSpace)
            *otherColourSpace = true;
        return false;
    }
    image = cached->second.image;
    return true;
}
