#pragma once
// The hand-over of computed outputs from the render thread to host images: per output
// instance, the newest unconverted render result (filled on the render thread) and the
// host image last converted from it (used on the host's main thread only).

#include <map>

#include <parvex/framework/memory.h>

#include "OutputColourSpace.h"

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
    // unconverted one, with the colour space it was made for, releasing an older unconverted
    // result; null is ignored. Any thread.
    void addUnresolvedTexture(Parvora::OutputInstance* output, Parvora::RenderResult* result,
        ResultColourSpace colourSpace = ResultColourSpace());

    // The output's newest image for a clip of the colour space toSRGB: converts a waiting
    // result once (and releases it), else hands out the cached image. A result or image made
    // for the other colour space is never handed out: the result is released, the image kept
    // only for its memory, and `otherColourSpace` (when given) tells so, for the output to be
    // computed again. False, image untouched, when nothing of that colour space is held.
    // Main thread only: any other thread stops the program. A waiting result of the engine's
    // values is encoded with the sRGB curve for an sRGB clip; withoutAlpha drops the alpha of
    // a result computed with one (an RGB8 output computed as RGBA16). Every caller passes the
    // same withoutAlpha for one output.
    bool getResolvedTexture(Parvora::OutputInstance* output, CZtUser_Image& image, bool toSRGB = false,
        bool withoutAlpha = false, bool* otherColourSpace = nullptr);

private:
    struct Unresolved {
        Parvora::shared_ptr<Parvora::RenderResult> result;
        ResultColourSpace colourSpace;
    };

    // Keys are compared by address and never dereferenced.
    std::map<Parvora::OutputInstance*, Unresolved> mUnresolvedTextures;
    CZtMutexLock mMutex;

    struct Resolved {
        CZtUser_Image image;
        bool sRGB = false; // the colour space it was converted for
    };
    std::map<Parvora::OutputInstance*, Resolved> mResolvedTextures;
};
