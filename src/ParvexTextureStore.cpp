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

void ParvexTextureStore::addUnresolvedTexture(Parvora::OutputInstance* output, Parvora::RenderResult* result)
{
    if (!result)
        return;
    Parvora::shared_ptr<Parvora::RenderResult> owned(result);
    Parvora::shared_ptr<Parvora::RenderResult> older;
    {
        CZtArmLockedMutex lock(mMutex);
        Parvora::shared_ptr<Parvora::RenderResult>& slot = mUnresolvedTextures[output];
        older = std::move(slot);
        slot = std::move(owned);
    }
    // The older result goes back to its engine outside the lock.
}

bool ParvexTextureStore::getResolvedTexture(Parvora::OutputInstance* output, CZtUser_Image& image, bool toSRGB,
    bool withoutAlpha)
{
    requireMainThread("getResolvedTexture");
    {
        CZtArmLockedMutex lock(mMutex);
        auto waiting = mUnresolvedTextures.find(output);
        if (waiting != mUnresolvedTextures.end()) {
            CZtUser_Image& cached = mResolvedTextures[output];
            // The cached image is overwritten only when the store holds its one reference:
            // an image handed out earlier keeps its pixels.
            CZtUser_Image reusable;
            if (cached.test() && cached.raw()->refCount() == 1) {
                reusable = cached;
                cached.clear();
            }
            cached = convertImage(waiting->second.get(), reusable, toSRGB, withoutAlpha);
            image = cached;
            mUnresolvedTextures.erase(waiting);
            return true;
        }
    }
    auto cached = mResolvedTextures.find(output);
    if (cached == mResolvedTextures.end())
        return false;
    image = cached->second;
    return true;
}
