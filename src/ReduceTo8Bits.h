#pragma once
// 16-bit engine components reduced to the 8 bits of a host image: each value rounded to the
// nearest 8-bit level, (v + 128) / 257, as the engine rounds an output it computes at 8 bits;
// in an sRGB clip the colour values are encoded with the sRGB curve from all their bits
// instead (alpha is never encoded and is rounded the same in both colour spaces).

#include <cstddef>
#include <cstdint>

// The nearest 8-bit level of a 16-bit value.
inline std::uint8_t round16To8(unsigned value)
{
    return static_cast<std::uint8_t>((value + 128) / 257);
}

// Reduces `count` pixels of little-endian 16-bit components, `channels` (1 or 4) a pixel,
// from `source` to `target`; with dropAlpha a 4-channel pixel becomes 3 bytes. `target` may
// be `source` itself (the pixels are read ahead of where they are written) or lie apart from it.
void reduceTo8Bits(const std::uint8_t* source, std::uint8_t* target, std::size_t count, unsigned channels,
    bool toSRGB, bool dropAlpha);
