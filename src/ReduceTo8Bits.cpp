#include "ReduceTo8Bits.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ColourSpace.h"

namespace {

unsigned word(const std::uint8_t* p)
{
    return static_cast<unsigned>(p[0] | p[1] << 8);
}

// Rounds `components` values to 8 bits, in order.
void roundAll(const std::uint8_t* source, std::uint8_t* target, std::size_t components)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen components a step: x = v + 128 (saturated at 65535, which leaves the result of
    // v >= 65407 at 255), then (x - (x >> 8)) >> 8 equals x / 257 for every 16-bit v. The
    // 16-byte store at i lies below the loaded bytes 2i .. 2i + 31 when target is source.
    const __m128i half = _mm_set1_epi16(128);
    for (; i + 16 <= components; i += 16) {
        __m128i low = _mm_adds_epu16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 2 * i)), half);
        __m128i high = _mm_adds_epu16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 2 * i + 16)), half);
        low = _mm_srli_epi16(_mm_sub_epi16(low, _mm_srli_epi16(low, 8)), 8);
        high = _mm_srli_epi16(_mm_sub_epi16(high, _mm_srli_epi16(high, 8)), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), _mm_packus_epi16(low, high));
    }
#endif
    for (; i < components; ++i)
        target[i] = round16To8(word(source + 2 * i));
}

} // namespace

void reduceTo8Bits(const std::uint8_t* source, std::uint8_t* target, std::size_t count, unsigned channels,
    bool toSRGB, bool dropAlpha)
{
    if (channels == 1) {
        if (!toSRGB) {
            roundAll(source, target, count);
            return;
        }
        const std::uint8_t* table = linear16ToSRGB8Table();
        for (std::size_t j = 0; j < count; ++j)
            target[j] = table[word(source + 2 * j)];
        return;
    }
    if (!toSRGB && !dropAlpha) {
        roundAll(source, target, count * 4);
        return;
    }
    const std::uint8_t* table = toSRGB ? linear16ToSRGB8Table() : nullptr;
    const std::size_t step = dropAlpha ? 3 : 4;
    for (std::size_t j = 0; j < count; ++j, source += 8, target += step) {
        const unsigned r = word(source), g = word(source + 2), b = word(source + 4), a = word(source + 6);
        target[0] = table ? table[r] : round16To8(r);
        target[1] = table ? table[g] : round16To8(g);
        target[2] = table ? table[b] : round16To8(b);
        if (!dropAlpha)
            target[3] = round16To8(a);
    }
}
