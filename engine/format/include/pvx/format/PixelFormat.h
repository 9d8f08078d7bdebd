#pragma once

#include <cstdint>

namespace pvx::format {

// The pixel formats the engines compute: RGBA8 (0), RGB8 (8), L8 (12), RGBA16 (16), L16 (28).
bool isSupportedFormat(int32_t format);
// Bytes of one pixel of a supported format (0 for any other).
uint32_t bytesPerPixel(int32_t format);
// Channels stored per pixel (4, 3 or 1; 0 for an unsupported format).
uint32_t channelCount(int32_t format);

} // namespace pvx::format
