#pragma once

#include "pvx/format/Recipe.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pvx::render {

using format::Float4;

// An image input resampled to the size of the output being computed.
struct ImageBuffer
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<Float4> pixels;
};

// A recipe with every parameter resolved to its value for one computation.
struct PreparedRecipe
{
    format::Pattern pattern = format::Pattern::Constant;
    std::vector<Float4> params;
    const ImageBuffer* image = nullptr; // image pattern: null when the input holds no image
    std::unique_ptr<PreparedRecipe> height;
};

// The pattern's colour at texture coordinates (u, v) in [0, 1); du and dv are one pixel.
Float4 evaluate(const PreparedRecipe& recipe, float u, float v, float du, float dv);

} // namespace pvx::render
