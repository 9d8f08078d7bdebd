/*
 * Converts packed pixels between the host's four layouts by routing each pixel through a common
 * form. 8-bit types meet as RGBA8, and float is reached or left by scaling by 255. ToPixelType and
 * BytesPerPixel map host codes and sizes. A size of 0 marks an unknown type, and ConvertPixels
 * then does nothing. Equal types are copied byte for byte, so floats then keep values outside
 * 0..1.
 */
#include "PixelType.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace zolt::host {

namespace {

using Byte = std::uint8_t;

std::uint8_t Quantize(float value)
{
    // The negated test sends NaN, zero and negatives to 0; for example 0.5 gives floor(127.5 +
    // 0.5) = 128.
    if (!(value > 0.0f)) {  // also catches NaN
        return 0;
    }
    if (value >= 1.0f) {
        return 255;
    }
    return static_cast<std::uint8_t>(std::floor(value * 255.0f + 0.5f));
}

float Clamp01(float value)
{
    if (!(value > 0.0f)) {
        return 0.0f;
    }
    return value < 1.0f ? value : 1.0f;
}

// Rec. 709 luminance of 8-bit channels, exact in integers, rounded half up.
std::uint8_t Luminance8(unsigned r, unsigned g, unsigned b)
{
    // The weights scaled by 10000 sum to 10000, so white 255, 255, 255 gives (2,550,000 + 5000) /
    // 10000 = 255 and the result never exceeds 255; the added 5000 rounds half up.
    return static_cast<std::uint8_t>((2126u * r + 7152u * g + 722u * b + 5000u) / 10000u);
}

float LuminanceFloat(const float rgba[4])
{
    // Channels are clamped before weighting so the result stays in 0..1 for Quantize; alpha plays
    // no part.
    return 0.2126f * Clamp01(rgba[0]) + 0.7152f * Clamp01(rgba[1]) + 0.0722f * Clamp01(rgba[2]);
}

// Reads one 8-bit pixel as RGBA8.
void Read8(const Byte* src, PixelType type, Byte out[4])
{
    switch (type) {
    case PixelType::L8:
        out[0] = out[1] = out[2] = src[0];
        out[3] = 255;
        break;
    case PixelType::RGB8:
        out[0] = src[0];
        out[1] = src[1];
        out[2] = src[2];
        out[3] = 255;
        break;
    default:
        // The default branch covers RGBA8, because ConvertPixels never calls Read8 with an RGBA32F
        // source.
        std::memcpy(out, src, 4);
        break;
    }
}

// Writes one RGBA8 pixel in an 8-bit type.
void Write8(const Byte in[4], PixelType type, Byte* dst)
{
    switch (type) {
    case PixelType::L8:
        dst[0] = Luminance8(in[0], in[1], in[2]);
        break;
    case PixelType::RGB8:
        std::memcpy(dst, in, 3);
        break;
    default:
        // The default branch covers RGBA8, because ConvertPixels never calls Write8 with an
        // RGBA32F target.
        std::memcpy(dst, in, 4);
        break;
    }
}

}  // namespace

std::optional<PixelType> ToPixelType(int code)
{
    switch (code) {
    case 1:
        return PixelType::L8;
    case 3:
        return PixelType::RGB8;
    case 4:
        return PixelType::RGBA8;
    case 12:
        return PixelType::RGBA32F;
    default:
        return std::nullopt;
    }
}

std::size_t BytesPerPixel(PixelType type)
{
    switch (type) {
    case PixelType::L8:
        return 1;
    case PixelType::RGB8:
        return 3;
    case PixelType::RGBA8:
        return 4;
    case PixelType::RGBA32F:
        return 16;
    }
    return 0;
}

void ConvertPixels(const void* source, PixelType sourceType, void* target, PixelType targetType,
                   std::size_t count)
{
    const Byte* src = static_cast<const Byte*>(source);
    Byte* dst = static_cast<Byte*>(target);
    const std::size_t srcStep = BytesPerPixel(sourceType);
    const std::size_t dstStep = BytesPerPixel(targetType);
    if (srcStep == 0 || dstStep == 0) {
        return;  // not a pixel type
    }
    if (sourceType == targetType) {
        // count * srcStep bytes is the whole run, and memcpy is why the buffers must not overlap.
        std::memcpy(dst, src, count * srcStep);
        return;
    }
    for (std::size_t i = 0; i < count; ++i, src += srcStep, dst += dstStep) {
        // Branch order matters: a float target is tested first, so the float-source branch sees
        // only 8-bit targets and the last branch sees two different 8-bit types.
        if (targetType == PixelType::RGBA32F) {
            Byte rgba8[4];
            Read8(src, sourceType, rgba8);
            float rgba[4];
            for (int c = 0; c < 4; ++c) {
                // For example 128 becomes about 0.502, and an opaque alpha of 255 becomes exactly
                // 1.0.
                rgba[c] = static_cast<float>(rgba8[c]) / 255.0f;
            }
            // memcpy stores the floats because the target needs no alignment.
            std::memcpy(dst, rgba, sizeof rgba);
        } else if (sourceType == PixelType::RGBA32F) {
            float rgba[4];
            std::memcpy(rgba, src, sizeof rgba);
            if (targetType == PixelType::L8) {
                // Float to grey takes the luminance of the clamped floats and quantises once,
                // without quantising each channel first.
                dst[0] = Quantize(LuminanceFloat(rgba));
            } else {
                Byte rgba8[4];
                for (int c = 0; c < 4; ++c) {
                    rgba8[c] = Quantize(rgba[c]);
                }
                Write8(rgba8, targetType, dst);
            }
        } else {
            Byte rgba8[4];
            Read8(src, sourceType, rgba8);
            Write8(rgba8, targetType, dst);
        }
    }
}

}  // namespace zolt::host
