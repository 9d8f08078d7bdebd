#pragma once
// The hand-over of computed outputs from the render thread to host images: per output
// instance, the newest unconverted render result (filled on the render thread) and the
// host image last converted from it (used on the host's main thread only).

#include <map>

#include <parvex/framework/memory.h>

#include "zolt/sdk/CZtUser_Image.h"
#include "zolt/sdk/CZtUser_ThreadService.h"

namespace Parvora {
class OutputInstance;
class RenderResult;
} // namespace Parvora

class ParvexTextureStore {
public:
    ParvexTextureStore() = default;
    // Releases the cached images, then the mutex, then every result still unconverted
    // (the members' order).
    ~ParvexTextureStore() = default;
    ParvexTextureStore(const ParvexTextureStore&) = delete;
    ParvexTextureStore& operator=(const ParvexTextureStore&) = delete;

    // Takes ownership of a result (made in framework memory) as the output's newest
    // unconverted one, releasing an older unconverted result; null is ignored. Any thread.
    void addUnresolvedTexture(Parvora::OutputInstance* output, Parvora::RenderResult* result);

    // The output's newest image: converts a waiting result once (and releases it), else
    // hands out the cached image. False, image untouched, when there is neither. Main
    // thread only: any other thread stops the program. With toSRGB the conversion encodes
    // the linear colours with the sRGB curve (an output whose clip is sRGB); withoutAlpha
    // drops the alpha of a result computed with one (an RGB8 output computed as RGBA16).
    // Every caller passes the same values for one output.
    bool getResolvedTexture(Parvora::OutputInstance* output, CZtUser_Image& image, bool toSRGB = false,
        bool withoutAlpha = false);

private:
    // Keys are compared by address and never dereferenced.
    std::map<Parvora::OutputInstance*, Parvora::shared_ptr<Parvora::RenderResult>> mUnresolvedTextures;
    CZtMutexLock mMutex;
    std::map<Parvora::OutputInstance*, CZtUser_Image> mResolvedTextures;
};
