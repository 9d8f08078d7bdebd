#pragma once

#include "parvex/parvex_engine.h"
#include "pvx/format/Recipe.h"

#include <cstdint>

namespace pvx::render {

using format::Float4;

// Writes `count` pixels in one supported format (RGBA8, RGB8, L8, RGBA16, L16): components are
// clamped to [0, 1] (NaN gives 0) and rounded half away from zero; one-channel formats take
// the mean of red, green and blue.
using RowEncoder = void (*)(const Float4* colours, uint32_t count, uint8_t* destination);
// The encoder of a format; null for a format the engine does not compute.
RowEncoder rowEncoderFor(int32_t format);

// Reads one pixel of a supported format as RGBA in [0, 1] (one-channel formats as grey, alpha
// 1 when absent).
using PixelDecoder = Float4 (*)(const uint8_t* pixel);

// The pixels of an image input read in place, stretched over an output-sized grid (the
// nearest source pixel of each grid cell).
struct ImageSource
{
    const uint8_t* pixels = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bytesPerPixel = 0;
    PixelDecoder decode = nullptr;
    bool swapRedBlue = false;
    uint32_t gridWidth = 0;
    uint32_t gridHeight = 0;

    // Byte offset of the source column of grid column x, and of the source row of grid row y.
    uint64_t columnOffset(uint32_t x) const { return uint64_t(x) * width / gridWidth * bytesPerPixel; }
    uint64_t rowOffset(uint32_t y) const { return uint64_t(y) * height / gridHeight * width * bytesPerPixel; }
    Float4 at(uint64_t offset) const;
};

// The source of an image record for a gridWidth x gridHeight output; false (nothing to read)
// for a record without pixels or size, or in a format the engine does not read.
bool makeImageSource(const ParvexTextureInput_& record, uint32_t gridWidth, uint32_t gridHeight, ImageSource& source);

} // namespace pvx::render
