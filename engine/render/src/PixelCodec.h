#pragma once

#include "PatternEvaluator.h"
#include "parvex/parvex_engine.h"

#include <cstdint>

namespace pvx::render {

// Writes one pixel in a supported format (RGBA8, RGB8, L8, RGBA16, L16): components are
// clamped to [0, 1] (NaN gives 0); one-channel formats take the mean of red, green and blue.
void encodePixel(const Float4& colour, int32_t format, uint8_t* destination);

// Resamples an image input (nearest pixel) to width x height. Formats other than the five
// supported ones, or a record without pixels, give an empty buffer.
ImageBuffer resampleImage(const ParvexTextureInput_& record, uint32_t width, uint32_t height);

} // namespace pvx::render
