/*
 * Implements the one known colour mapping, sRGB. Make builds a mapping only for the SRGB name, and
 * FromLinearFast applies the sRGB transfer curve to the colour channels of RGBA pixels.
 */
#include "ColorMapping.h"

#include <cmath>
#include <utility>

namespace zolt::host {

namespace {

float LinearToSrgb(float value)
{
    // Negative values take the linear branch, so pow never sees them. For example, 0.5 becomes
    // about 0.735.
    if (value <= 0.0031308f) {
        return 12.92f * value;
    }
    return 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
}

}  // namespace

ColorMapping::ColorMapping(std::string name) : mName(std::move(name)) {}

std::shared_ptr<ColorMapping> ColorMapping::Make(const std::string& name)
{
    if (name != SRGB) {
        return nullptr;
    }
    return std::shared_ptr<ColorMapping>(new ColorMapping(name));
}

bool ColorMapping::FromLinearFast(float* rgba, std::size_t count) const
{
    if (rgba == nullptr) {
        return count == 0;
    }
    for (std::size_t i = 0; i < count; ++i) {
        float* pixel = rgba + i * 4;
        for (int c = 0; c < 3; ++c) {
            pixel[c] = LinearToSrgb(pixel[c]);
        }
    }
    return true;
}

}  // namespace zolt::host
