// Conversion of an engine render result into a host image.

#include "ParvexHelpers.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include <parvex/framework/renderresult.h>

#include "ColourSpace.h"
#include "ParallelRows.h"
#include "ReduceTo8Bits.h"

#include "zolt/sdk/CZtUser_ImageService.h"
#include "zolt/sdk/CZtUser_ImageWrite.h"

namespace {

// Bytes of image rows copied as one block.
constexpr std::size_t kCopyBlockBytes = 256 * 1024;

// Host pixel types.
constexpr int kHostL8 = 1;
constexpr int kHostRGB8 = 3;
constexpr int kHostRGBA8 = 4;

// Encodes 8-bit linear colour components as sRGB in place; alpha (the fourth of four
// channels) stays as it is.
void encodeSRGB(std::uint8_t* pixels, std::size_t count, std::size_t bytesPerPixel)
{
    const std::size_t colours = bytesPerPixel == 4 ? 3 : bytesPerPixel;
    for (std::size_t j = 0; j < count; ++j, pixels += bytesPerPixel)
        for (std::size_t c = 0; c < colours; ++c)
            pixels[c] = linear8ToSRGB8(pixels[c]);
}

void swapFirstAndThird(std::uint8_t* pixels, std::size_t count, std::size_t bytesPerPixel)
{
    for (std::size_t j = 0; j < count; ++j) {
        std::uint8_t* p = pixels + j * bytesPerPixel;
        std::swap(p[0], p[2]);
    }
}

CZtUser_Image magentaPixel()
{
    CZtUser_ImageService service;
    CZtUser_Image image;
    service.New(image, 1, 1, kHostRGB8, 0);
    CZtUser_ImageWrite write(image);
    const std::uint8_t magenta[3] = {255, 0, 255};
    write.SetPixel(0, 0, kHostRGB8, magenta);
    return image;
}

} // namespace

CZtUser_Image convertImage(Parvora::RenderResult* result, bool toSRGB)
{
    return convertImage(result, CZtUser_Image(), toSRGB);
}

CZtUser_Image convertImage(Parvora::RenderResult* result, CZtUser_Image reusable, bool toSRGB, bool withoutAlpha)
{
    if (!result || !Parvora::isPlatformMatch(result->mTexture, nullptr))
        return magentaPixel();
    const ParvexTexture_& texture = result->getTexture();
    const unsigned width = texture.width;
    const unsigned height = texture.height;
    const std::size_t count = static_cast<std::size_t>(width) * height;
    auto* pixels = static_cast<std::uint8_t*>(texture.pixels);

    int hostType = 0;
    std::size_t bytesPerPixel = 0;
    switch (texture.format) {
    case ParvexPixelFormat_RGBA8:
        hostType = kHostRGBA8;
        bytesPerPixel = 4;
        break;
    case ParvexPixelFormat_RGB8:
        hostType = kHostRGB8;
        bytesPerPixel = 3;
        break;
    case ParvexPixelFormat_L8:
        hostType = kHostL8;
        bytesPerPixel = 1;
        break;
    case ParvexPixelFormat_RGBA16:
        hostType = withoutAlpha ? kHostRGB8 : kHostRGBA8;
        bytesPerPixel = withoutAlpha ? 3 : 4;
        if (pixels)
            reduceTo8Bits(pixels, pixels, count, 4, toSRGB, withoutAlpha);
        break;
    case ParvexPixelFormat_L16:
        hostType = kHostL8;
        bytesPerPixel = 1;
        if (pixels)
            reduceTo8Bits(pixels, pixels, count, 1, toSRGB, false);
        break;
    default:
        return magentaPixel();
    }

    const bool swap = pixels && bytesPerPixel >= 3 && texture.channelOrder == PARVEX_CHANNEL_ORDER_BGRA;
    // 16-bit formats were encoded while they were reduced, from all their bits.
    const bool encode8 = pixels && toSRGB && texture.format != ParvexPixelFormat_RGBA16 &&
        texture.format != ParvexPixelFormat_L16;

    // Every byte of the image is written below, so an image of the same size and type
    // serves as well as a new one and spares its allocation, zero-fill and release.
    CZtUser_Image image;
    if (pixels && reusable.Width() == width && reusable.Height() == height && reusable.Format() == hostType)
        image = reusable;
    else
        CZtUser_ImageService().New(image, width, height, hostType, 0);
    CZtUser_ImageWrite write(image);
    if (pixels && write.test()) {
        // Each block of rows is swapped and copied to its own rows of the image: large
        // images are done by several threads, whose reads of the engine's freshly written
        // pixels overlap.
        const std::size_t rowBytes = width * bytesPerPixel;
        const unsigned blockRows = static_cast<unsigned>(std::max<std::size_t>(1, kCopyBlockBytes / rowBytes));
        forEachRowBlock(height, blockRows, [&](unsigned begin, unsigned end) {
            for (unsigned row = begin; row < end; ++row) {
                std::uint8_t* line = pixels + row * rowBytes;
                if (swap)
                    swapFirstAndThird(line, width, bytesPerPixel);
                if (encode8)
                    encodeSRGB(line, width, bytesPerPixel);
                write.SetLine(row, hostType, line);
            }
        });
    } else {
        if (swap)
            swapFirstAndThird(pixels, count, bytesPerPixel);
        if (encode8)
            encodeSRGB(pixels, count, bytesPerPixel);
    }
    return image;
}
