/*
 * Implements the sRGB curve and the 8- and 16-bit conversions built on it. The encoders index
 * tables that are built once per size on first use, from linearToSRGB and to8. The decoder uses a
 * table built from sRGBToLinear and to16. A lookup therefore gives the same byte as the float path
 * would.
 */
#include "ColourSpace.h"

#include <array>
#include <cmath>

namespace {

// A float in [0, 1] (clamped; NaN gives 0) as 8 bits, halves rounded up: the host's rule.
std::uint8_t to8(float value)
{
    // This test also catches NaN, because every comparison with NaN fails.
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    // Example: 0.5 × 255 = 127.5, and adding 0.5 then flooring gives 128.
    return static_cast<std::uint8_t>(std::floor(value * 255.0f + 0.5f));
}

template <std::size_t N> const std::array<std::uint8_t, N>& encodedTable()
{
    // The lambda runs once per N, on the first call; later calls return the same table.
    static const std::array<std::uint8_t, N> table = [] {
        std::array<std::uint8_t, N> made{};
        for (std::size_t i = 0; i < N; ++i)
            made[i] = to8(linearToSRGB(static_cast<float>(i) / static_cast<float>(N - 1)));
        return made;
    }();
    return table;
}

} // namespace

float linearToSRGB(float linear)
{
    // The linear segment near black: 0.001 gives 0.01292.
    if (linear <= 0.0031308f)
        return 12.92f * linear;
    return 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
}

float sRGBToLinear(float encoded)
{
    // Inverse of the encoder's segment: 0.04045 / 12.92 is about 0.00313, matching the encoder's
    // threshold.
    if (encoded <= 0.04045f)
        return encoded / 12.92f;
    return std::pow((encoded + 0.055f) / 1.055f, 2.4f);
}

std::uint8_t linear8ToSRGB8(std::uint8_t linear)
{
    return encodedTable<256>()[linear];
}

std::uint8_t linear16ToSRGB8(std::uint16_t linear)
{
    // The 65536-entry table takes 64 KiB and is built on the first call to this function or to the
    // table getter.
    return encodedTable<65536>()[linear];
}

const std::uint8_t* linear16ToSRGB8Table()
{
    return encodedTable<65536>().data();
}

std::uint16_t sRGB8ToLinear16(std::uint8_t encoded)
{
    static const std::array<std::uint16_t, 256> table = [] {
        std::array<std::uint16_t, 256> made{};
        // Entry 0 gives 0 and entry 255 gives 1.0, which becomes 65535.
        for (unsigned i = 0; i < 256; ++i)
            made[i] = to16(sRGBToLinear(static_cast<float>(i) / 255.0f));
        return made;
    }();
    return table[encoded];
}

std::uint16_t to16(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 65535;
    // lround rounds halves away from zero: 0.5 × 65535 = 32767.5 gives 32768.
    return static_cast<std::uint16_t>(std::lround(value * 65535.0f));
}

bool isLinearColourSpace(const std::string& space)
{
    // For "a:b:linear" the part after the last ':' is "linear". A text ending in ':' gives an
    // empty part and so counts as sRGB.
    return space.substr(space.rfind(':') + 1) == "linear"; // the whole text when it has no ':'
}
