#include "PixelCodec.h"

#include "pvx/format/PixelFormat.h"

#include <cmath>
#include <utility>

namespace pvx::render {

namespace {

float clamp01(float value)
{
    if (!(value > 0.0f))
        return 0.0f;
    return value < 1.0f ? value : 1.0f;
}

uint8_t to8(float value) { return uint8_t(std::lround(clamp01(value) * 255.0f)); }

void put16(uint8_t* destination, float value)
{
    uint16_t word = uint16_t(std::lround(clamp01(value) * 65535.0f));
    destination[0] = uint8_t(word);
    destination[1] = uint8_t(word >> 8);
}

float get16(const uint8_t* source) { return float(uint16_t(source[0] | source[1] << 8)) / 65535.0f; }

Float4 decodePixel(const uint8_t* p, int32_t format)
{
    switch (format)
    {
    case ParvexPixelFormat_RGBA8: return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
    case ParvexPixelFormat_RGB8: return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f};
    case ParvexPixelFormat_L8: return {p[0] / 255.0f, p[0] / 255.0f, p[0] / 255.0f, 1.0f};
    case ParvexPixelFormat_RGBA16: return {get16(p), get16(p + 2), get16(p + 4), get16(p + 6)};
    case ParvexPixelFormat_L16: return {get16(p), get16(p), get16(p), 1.0f};
    default: return {0, 0, 0, 1};
    }
}

} // namespace

void encodePixel(const Float4& colour, int32_t format, uint8_t* destination)
{
    float grey = (colour[0] + colour[1] + colour[2]) / 3.0f;
    switch (format)
    {
    case ParvexPixelFormat_RGBA8:
        for (int c = 0; c < 4; ++c)
            destination[c] = to8(colour[size_t(c)]);
        break;
    case ParvexPixelFormat_RGB8:
        for (int c = 0; c < 3; ++c)
            destination[c] = to8(colour[size_t(c)]);
        break;
    case ParvexPixelFormat_L8: destination[0] = to8(grey); break;
    case ParvexPixelFormat_RGBA16:
        for (int c = 0; c < 4; ++c)
            put16(destination + 2 * c, colour[size_t(c)]);
        break;
    case ParvexPixelFormat_L16: put16(destination, grey); break;
    default: break;
    }
}

ImageBuffer resampleImage(const ParvexTextureInput_& record, uint32_t width, uint32_t height)
{
    ImageBuffer buffer;
    const uint8_t* pixels = static_cast<const uint8_t*>(record.texture.pixels);
    int32_t format = record.texture.format;
    uint32_t bytes = format::bytesPerPixel(format);
    uint32_t sourceWidth = record.texture.width, sourceHeight = record.texture.height;
    if (!pixels || bytes == 0 || sourceWidth == 0 || sourceHeight == 0 || width == 0 || height == 0)
        return buffer;
    bool swapRedBlue = record.texture.channelOrder == PARVEX_CHANNEL_ORDER_BGRA && format::channelCount(format) >= 3;

    buffer.width = width;
    buffer.height = height;
    buffer.pixels.resize(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
    {
        uint32_t sy = uint32_t(uint64_t(y) * sourceHeight / height);
        for (uint32_t x = 0; x < width; ++x)
        {
            uint32_t sx = uint32_t(uint64_t(x) * sourceWidth / width);
            Float4 colour = decodePixel(pixels + (size_t(sy) * sourceWidth + sx) * bytes, format);
            if (swapRedBlue)
                std::swap(colour[0], colour[2]);
            buffer.pixels[size_t(y) * width + x] = colour;
        }
    }
    return buffer;
}

} // namespace pvx::render
