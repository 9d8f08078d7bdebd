#pragma once

#include <cstddef>
#include <optional>

namespace zolt::host {

// Pixel layouts of host images; the values are the host's pixel-type codes.
enum class PixelType : int {
    L8 = 1,       // one 8-bit channel (grey)
    RGB8 = 3,     // three 8-bit channels
    RGBA8 = 4,    // four 8-bit channels
    RGBA32F = 12  // four 32-bit float channels
};

// The pixel type of a host code, or nothing for a code that is not one.
std::optional<PixelType> ToPixelType(int code);

// Bytes one pixel of the type occupies (1, 3, 4 or 16; 0 for any other value).
std::size_t BytesPerPixel(PixelType type);

// Converts `count` tightly packed pixels from one type to another (nothing is
// written when either type is not a PixelType value). Buffers need
// no alignment and must not overlap. The rules, applied per pixel:
//
//  - 8-bit to float: f = v / 255.
//  - float to 8-bit: v = round(clamp(f, 0, 1) * 255), halves rounded up; NaN gives 0.
//  - A missing alpha channel reads as opaque (255, or 1.0 in float). Writing into
//    a type without alpha drops alpha; colours are never premultiplied.
//  - L8 to a colour type: the grey value is copied into R, G and B.
//  - A colour type to L8: luminance Y = 0.2126 R + 0.7152 G + 0.0722 B. From 8-bit
//    sources it is computed exactly on the 0..255 values and rounded half up; from
//    float it is computed on the clamped channels, then quantised as above.
//  - Float to float and equal types: copied unchanged (floats are not clamped).
void ConvertPixels(const void* source, PixelType sourceType, void* target, PixelType targetType,
                   std::size_t count);

}  // namespace zolt::host
