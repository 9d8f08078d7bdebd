/*
 * Converts between Float4 colours and packed pixel bytes in five formats (RGBA8, RGB8, L8, RGBA16,
 * L16). rowEncoderFor hands out encoders that write whole rows, while decoderFor supplies the
 * per-pixel decoder that makeImageSource stores in an ImageSource. ImageSource::at then decodes
 * the pixel at a byte offset, built from rowOffset plus columnOffset, and swaps red and blue for
 * BGRA inputs. Sixteen-bit words are stored low byte first, and the encoder and decoder agree on
 * that order.
 */
#include "PixelCodec.h"

#include "pvx/format/PixelFormat.h"

#include <utility>

namespace pvx::render {

namespace {

// A NaN fails the `> 0` test, so NaN and negative values both give 0.
float clamp01(float value)
{
    if (!(value > 0.0f))
        return 0.0f;
    return value < 1.0f ? value : 1.0f;
}

// Rounds a value in [0, 65535] half away from zero. The sum is exact in double, so the
// truncation rounds exactly like lround without a library call.
inline uint32_t roundNonNegative(float value) { return uint32_t(double(value) + 0.5); }

// For example, 0.5 becomes 127.5, which rounds to 128.
inline uint8_t to8(float value) { return uint8_t(roundNonNegative(clamp01(value) * 255.0f)); }

// For example, 0.5 becomes 32767.5, which rounds to 32768 and is written as bytes 0x00 then 0x80.
inline void put16(uint8_t* destination, float value)
{
    uint16_t word = uint16_t(roundNonNegative(clamp01(value) * 65535.0f));
    destination[0] = uint8_t(word);
    destination[1] = uint8_t(word >> 8);
}

// An unweighted mean of red, green and blue, used by both one-channel encoders.
inline float grey(const Float4& colour) { return (colour[0] + colour[1] + colour[2]) / 3.0f; }

void encodeRGBA8(const Float4* colours, uint32_t count, uint8_t* destination)
{
    // The destination moves 4 bytes per pixel, so the caller must supply count * 4 bytes; the
    // other encoders use 3, 1, 8 and 2.
    for (uint32_t i = 0; i < count; ++i, destination += 4)
        for (int c = 0; c < 4; ++c)
            destination[c] = to8(colours[i][size_t(c)]);
}

void encodeRGB8(const Float4* colours, uint32_t count, uint8_t* destination)
{
    for (uint32_t i = 0; i < count; ++i, destination += 3)
        for (int c = 0; c < 3; ++c)
            destination[c] = to8(colours[i][size_t(c)]);
}

void encodeL8(const Float4* colours, uint32_t count, uint8_t* destination)
{
    for (uint32_t i = 0; i < count; ++i)
        destination[i] = to8(grey(colours[i]));
}

void encodeRGBA16(const Float4* colours, uint32_t count, uint8_t* destination)
{
    for (uint32_t i = 0; i < count; ++i, destination += 8)
        for (int c = 0; c < 4; ++c)
            put16(destination + 2 * c, colours[i][size_t(c)]);
}

void encodeL16(const Float4* colours, uint32_t count, uint8_t* destination)
{
    for (uint32_t i = 0; i < count; ++i, destination += 2)
        put16(destination, grey(colours[i]));
}

inline float get8(uint8_t value) { return value / 255.0f; }
// Reads the low byte first, matching put16.
inline float get16(const uint8_t* source) { return float(uint16_t(source[0] | source[1] << 8)) / 65535.0f; }

Float4 decodeRGBA8(const uint8_t* p) { return {get8(p[0]), get8(p[1]), get8(p[2]), get8(p[3])}; }
Float4 decodeRGB8(const uint8_t* p) { return {get8(p[0]), get8(p[1]), get8(p[2]), 1.0f}; }
Float4 decodeL8(const uint8_t* p) { return {get8(p[0]), get8(p[0]), get8(p[0]), 1.0f}; }
Float4 decodeRGBA16(const uint8_t* p) { return {get16(p), get16(p + 2), get16(p + 4), get16(p + 6)}; }
Float4 decodeL16(const uint8_t* p) { return {get16(p), get16(p), get16(p), 1.0f}; }

// Null for a format with no decoder, which makes makeImageSource return false.
PixelDecoder decoderFor(int32_t format)
{
    switch (format)
    {
    case ParvexPixelFormat_RGBA8: return &decodeRGBA8;
    case ParvexPixelFormat_RGB8: return &decodeRGB8;
    case ParvexPixelFormat_L8: return &decodeL8;
    case ParvexPixelFormat_RGBA16: return &decodeRGBA16;
    case ParvexPixelFormat_L16: return &decodeL16;
    default: return nullptr;
    }
}

} // namespace

RowEncoder rowEncoderFor(int32_t format)
{
    switch (format)
    {
    case ParvexPixelFormat_RGBA8: return &encodeRGBA8;
    case ParvexPixelFormat_RGB8: return &encodeRGB8;
    case ParvexPixelFormat_L8: return &encodeL8;
    case ParvexPixelFormat_RGBA16: return &encodeRGBA16;
    case ParvexPixelFormat_L16: return &encodeL16;
    default: return nullptr;
    }
}

Float4 ImageSource::at(uint64_t offset) const
{
    // The offset is in bytes from the start of the pixels, not in pixels.
    Float4 colour = decode(pixels + offset);
    if (swapRedBlue)
        std::swap(colour[0], colour[2]);
    return colour;
}

bool makeImageSource(const ParvexTextureInput_& record, uint32_t gridWidth, uint32_t gridHeight, ImageSource& source)
{
    // Resets every field so nothing from an earlier use of `source` survives.
    source = ImageSource{};
    int32_t format = record.texture.format;
    source.pixels = static_cast<const uint8_t*>(record.texture.pixels);
    source.width = record.texture.width;
    source.height = record.texture.height;
    source.bytesPerPixel = format::bytesPerPixel(format);
    source.decode = decoderFor(format);
    // The swap applies only to formats with at least three channels; grey formats never swap.
    source.swapRedBlue =
        record.texture.channelOrder == PARVEX_CHANNEL_ORDER_BGRA && format::channelCount(format) >= 3;
    source.gridWidth = gridWidth;
    source.gridHeight = gridHeight;
    // The fields are filled in even when this returns false, so callers must check the result
    // before reading through the source.
    return source.pixels && source.decode && source.width != 0 && source.height != 0 && gridWidth != 0 &&
           gridHeight != 0;
}

} // namespace pvx::render
