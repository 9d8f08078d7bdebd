/*
 * Maps the five pixel format codes the engines compute to their bytes per pixel and their channel
 * counts. Any other code answers 0, which is what makes isSupportedFormat refuse it. For example,
 * code 16 has four channels of two bytes each, eight bytes per pixel.
 */
#include "pvx/format/PixelFormat.h"

namespace pvx::format {

bool isSupportedFormat(int32_t format) { return bytesPerPixel(format) != 0; }

uint32_t bytesPerPixel(int32_t format)
{
    switch (format)
    {
    case 0: return 4;
    case 8: return 3;
    case 12: return 1;
    case 16: return 8;
    case 28: return 2;
    default: return 0;
    }
}

uint32_t channelCount(int32_t format)
{
    switch (format)
    {
    case 0: case 16: return 4;
    case 8: return 3;
    case 12: case 28: return 1;
    default: return 0;
    }
}

} // namespace pvx::format
