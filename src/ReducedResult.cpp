#include "ReducedResult.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include <parvex/framework/memory.h>

#include "ParallelRows.h"
#include "ReduceTo8Bits.h"

namespace {

// Bytes of 16-bit rows reduced as one block by one thread.
constexpr std::size_t kReduceBlockBytes = 512 * 1024;

} // namespace

ReducedResult::ReducedResult(const Parvora::TextureAgnostic& texture) : RenderResult(texture, nullptr, nullptr) {}

ReducedResult::~ReducedResult()
{
    Parvora::alignedFree(mTexture.mTexture.pixels);
}

ArrivedResult reduceOnArrival(Parvora::RenderResultPtr result, bool toSRGB, bool withoutAlpha)
{
    ArrivedResult arrived{std::move(result), ResultColourSpace{toSRGB, false}};
    Parvora::RenderResultPtr& original = arrived.result;
    if (!original || !Parvora::isPlatformMatch(original->mTexture, nullptr))
        return arrived;
    const ParvexTexture_& source = original->getTexture();
    unsigned channels = 0;
    std::uint8_t format = 0;
    if (source.format == ParvexPixelFormat_RGBA16) {
        channels = 4;
        format = withoutAlpha ? ParvexPixelFormat_RGB8 : ParvexPixelFormat_RGBA8;
    } else if (source.format == ParvexPixelFormat_L16) {
        channels = 1;
        format = ParvexPixelFormat_L8;
    }
    if (channels == 0 || !source.pixels || source.width == 0 || source.height == 0)
        return arrived;

    const unsigned width = source.width;
    const std::size_t targetPixelBytes = channels == 4 && withoutAlpha ? 3 : channels;
    const std::size_t sourceRowBytes = std::size_t(width) * channels * 2;
    const std::size_t targetRowBytes = std::size_t(width) * targetPixelBytes;
    auto* pixels = static_cast<std::uint8_t*>(Parvora::alignedMalloc(targetRowBytes * source.height, 16));
    if (!pixels)
        return arrived;
    Parvora::TextureAgnostic reduced = original->mTexture;
    reduced.mTexture.pixels = pixels;
    reduced.mTexture.format = format;
    auto* made = new (static_cast<ParvoraMallocDummy*>(nullptr), std::nothrow) ReducedResult(reduced);
    if (!made) {
        Parvora::alignedFree(pixels);
        return arrived;
    }

    const auto* from = static_cast<const std::uint8_t*>(source.pixels);
    const unsigned blockRows = static_cast<unsigned>(std::max<std::size_t>(1, kReduceBlockBytes / sourceRowBytes));
    forEachRowBlock(source.height, blockRows, [&](unsigned begin, unsigned end) {
        reduceTo8Bits(from + begin * sourceRowBytes, pixels + begin * targetRowBytes, std::size_t(end - begin) * width,
            channels, toSRGB, withoutAlpha);
    });
    // The 16-bit texture goes back to the engine's library now, on this thread (the render
    // thread, inside the engine's output callback, where the framework gives back a texture
    // it cannot hand on), so that the job's next output can take its memory. A result without
    // a release function leaves it to the release queue, as destroying it does.
    if (original->mRelease && original->mEngine) {
        const Parvora::TextureAgnostic texture = original->releaseTexture();
        original->mRelease(original->mContext, &texture.mTexture);
    }
    // A channel order other than RGBA is kept: the conversion swaps the reduced bytes alike.
    original.reset(made);
    arrived.colourSpace.encoded = true;
    return arrived;
}
