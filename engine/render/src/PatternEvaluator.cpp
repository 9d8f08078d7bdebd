/*
 * Evaluates one prepared recipe at a texture coordinate and returns four floats. evaluate
 * dispatches on the pattern, and most patterns read their colours and settings from the params
 * list. Noise and tiling coordinates wrap every unit so textures tile. The normal pattern
 * evaluates its height recipe through evaluate again at neighbouring pixels.
 */
#include "PatternEvaluator.h"

#include <algorithm>
#include <cmath>

namespace pvx::render {

namespace {

using format::Pattern;

constexpr float kTwoPi = 6.28318530718f;

Float4 mix(const Float4& a, const Float4& b, float t)
{
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t, a[3] + (b[3] - a[3]) * t};
}

float fract(float x) { return x - std::floor(x); }

// A count parameter: rounded, at least 1 and at most 4096 (NaN counts as 1).
int positiveCount(float value)
{
    // Written as a negated comparison so NaN also takes this branch; e.g. 2.6 rounds to 3.
    if (!(value >= 1.0f))
        return 1;
    return value > 4096.0f ? 4096 : int(std::lround(value));
}

// A parameter read as an integer, saturated; NaN reads as 0.
int32_t toInt(float value)
{
    // NaN is the only value unequal to itself.
    if (!(value == value))
        return 0;
    return int32_t(std::clamp(double(value), -2147483648.0, 2147483647.0));
}

uint32_t hash(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

float lattice(int x, int y, int period, uint32_t seed)
{
    // Wraps into 0..period-1 even for negatives; e.g. x = -1 with period 4 gives 3.
    uint32_t wx = uint32_t(((x % period) + period) % period);
    uint32_t wy = uint32_t(((y % period) + period) % period);
    // The top 24 bits scaled by 2^-24 give a value in [0, 1).
    return float(hash(wx, wy, seed) >> 8) * (1.0f / 16777216.0f);
}

// Value noise on a lattice of `period` cells per unit, so the texture tiles.
float valueNoise(float u, float v, int period, uint32_t seed)
{
    float x = u * float(period), y = v * float(period);
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    float fx = x - float(ix), fy = y - float(iy);
    // Smoothstep weights make the interpolation flat at lattice points.
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float top = lattice(ix, iy, period, seed) * (1 - sx) + lattice(ix + 1, iy, period, seed) * sx;
    float bottom = lattice(ix, iy + 1, period, seed) * (1 - sx) + lattice(ix + 1, iy + 1, period, seed) * sx;
    return top * (1 - sy) + bottom * sy;
}

Float4 noise(const PreparedRecipe& r, float u, float v)
{
    const std::vector<Float4>& p = r.params;
    int period = positiveCount(p[2][0]);
    uint32_t seed = uint32_t(toInt(p[3][0]));
    int octaves = std::clamp(int(toInt(p[4][0])), 1, 8);
    // The noise repeats every unit, so only the fraction of an offset matters; an infinite or
    // NaN offset counts as 0 (it would reach the lattice as an out-of-range integer).
    u += std::isfinite(p[5][0]) ? fract(p[5][0]) : 0.0f;
    v += std::isfinite(p[5][1]) ? fract(p[5][1]) : 0.0f;
    float sum = 0, weight = 0, amplitude = 1;
    for (int k = 0; k < octaves; ++k)
    {
        // Each octave doubles the lattice period and shifts the seed so octaves differ.
        sum += amplitude * valueNoise(u, v, period << k, seed + uint32_t(k) * 1013u);
        weight += amplitude;
        amplitude *= 0.5f;
    }
    // Dividing by the total weight keeps the sum in [0, 1); e.g. 3 octaves weigh 1 + 0.5 + 0.25 =
    // 1.75.
    return mix(p[0], p[1], sum / weight);
}

Float4 gradient(const PreparedRecipe& r, float u, float v)
{
    const std::vector<Float4>& p = r.params;
    // The angle is given in turns, so 0.25 makes the ramp run along v.
    float angle = p[2][0] * kTwoPi;
    float t = (u - 0.5f) * std::cos(angle) + (v - 0.5f) * std::sin(angle) + 0.5f + p[3][0];
    // fract makes the ramp repeat, so an offset of 1 gives the same image.
    return mix(p[0], p[1], fract(t));
}

Float4 checker(const PreparedRecipe& r, float u, float v)
{
    const std::vector<Float4>& p = r.params;
    int cx = int(std::floor(u * float(positiveCount(p[2][0]))));
    int cy = int(std::floor(v * float(positiveCount(p[2][1]))));
    // An odd cell sum selects the second colour.
    return ((cx + cy) & 1) ? p[1] : p[0];
}

// Running bond: every other row is shifted by half a tile; the gap is a fraction of a tile.
Float4 tiles(const PreparedRecipe& r, float u, float v)
{
    const std::vector<Float4>& p = r.params;
    float columns = float(positiveCount(p[2][0])), rows = float(positiveCount(p[2][1]));
    float row = std::floor(v * rows);
    float shift = std::fmod(row, 2.0f) != 0.0f ? 0.5f : 0.0f;
    float fu = fract(u * columns + shift), fv = fract(v * rows);
    float gap = p[3][0];
    // gap is compared with the fraction within a tile, so 0.1 gives a band a tenth of a tile wide
    // along the low edge of each tile in u and in v.
    return (fu < gap || fv < gap) ? p[1] : p[0];
}

float heightAt(const PreparedRecipe& r, float u, float v, float du, float dv)
{
    Float4 c = evaluate(r, u, v, du, dv);
    return (c[0] + c[1] + c[2]) / 3.0f;
}

// Tangent-space normal from the slope of the height recipe; format 1 flips green.
Float4 normal(const PreparedRecipe& r, float u, float v, float du, float dv)
{
    const PreparedRecipe& h = *r.height;
    float strength = r.params[0][0];
    // Central differences are taken one pixel apart; a flat height gives (0.5, 0.5, 1, 1).
    float dhdu = (heightAt(h, u + du, v, du, dv) - heightAt(h, u - du, v, du, dv)) / (2 * du);
    float dhdv = (heightAt(h, u, v + dv, du, dv) - heightAt(h, u, v - dv, du, dv)) / (2 * dv);
    float nx = -strength * dhdu, ny = -strength * dhdv, nz = 1.0f;
    if (toInt(r.params[1][0]) == 1)
        ny = -ny;
    float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    return {nx / length * 0.5f + 0.5f, ny / length * 0.5f + 0.5f, nz / length * 0.5f + 0.5f, 1.0f};
}

Float4 image(const PreparedRecipe& r, float u, float v)
{
    const ImageBuffer* buffer = r.image;
    if (!buffer || buffer->pixels.empty())
        return r.params[1];
    // fract wraps the coordinate, and the modulo guards against fract(u) * width rounding up to
    // width.
    uint32_t x = uint32_t(fract(u) * float(buffer->width)) % buffer->width;
    uint32_t y = uint32_t(fract(v) * float(buffer->height)) % buffer->height;
    return buffer->pixels[size_t(y) * buffer->width + x];
}

} // namespace

Float4 evaluate(const PreparedRecipe& recipe, float u, float v, float du, float dv)
{
    switch (recipe.pattern)
    {
    case Pattern::Constant: return recipe.params[0];
    case Pattern::Gradient: return gradient(recipe, u, v);
    case Pattern::Checker: return checker(recipe, u, v);
    case Pattern::Tiles: return tiles(recipe, u, v);
    case Pattern::Noise: return noise(recipe, u, v);
    case Pattern::Normal: return normal(recipe, u, v, du, dv);
    case Pattern::Image: return image(recipe, u, v);
    }
    // Any pattern value outside the switch yields opaque black.
    return {0, 0, 0, 1};
}

} // namespace pvx::render
