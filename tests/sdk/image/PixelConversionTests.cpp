/*
 * Checks ConvertPixels, which converts a run of pixels between the four pixel types, and
 * ToPixelType, which turns a host code into a PixelType. Pack and Unpack move one pixel between
 * float values and raw bytes, so a table of single-pixel cases can state its inputs and outputs as
 * numbers. Further tests cover a byte round trip through float in every 8-bit type, the stride of
 * runs, and which codes are known.
 */
#include "image/PixelType.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

using zolt::host::BytesPerPixel;
using zolt::host::ConvertPixels;
using zolt::host::PixelType;
using zolt::host::ToPixelType;

namespace {

using Values = std::array<float, 4>;  // 8-bit types hold their byte values here

// For 8-bit types only the first BytesPerPixel values are used, each cast to a byte; RGBA32F
// copies all four floats bit for bit.
std::vector<unsigned char> Pack(PixelType type, const Values& v)
{
    std::vector<unsigned char> bytes(BytesPerPixel(type));
    if (type == PixelType::RGBA32F) {
        std::memcpy(bytes.data(), v.data(), 16);
    } else {
        for (std::size_t c = 0; c < bytes.size(); ++c) {
            bytes[c] = static_cast<unsigned char>(v[c]);
        }
    }
    return bytes;
}

// Channels the type does not hold come back as 0.
Values Unpack(PixelType type, const std::vector<unsigned char>& bytes)
{
    Values v = {0, 0, 0, 0};
    if (type == PixelType::RGBA32F) {
        std::memcpy(v.data(), bytes.data(), 16);
    } else {
        for (std::size_t c = 0; c < bytes.size(); ++c) {
            v[c] = bytes[c];
        }
    }
    return v;
}

const float NaN = std::numeric_limits<float>::quiet_NaN();

struct ConversionCase {
    const char* what;
    PixelType from;
    Values in;
    PixelType to;
    Values out;
};

const ConversionCase Conversions[] = {
    {"grey to float replicates, opaque", PixelType::L8, {51}, PixelType::RGBA32F, {0.2f, 0.2f, 0.2f, 1.0f}},
    {"rgb to float, opaque", PixelType::RGB8, {255, 0, 128}, PixelType::RGBA32F, {1.0f, 0.0f, 128.0f / 255.0f, 1.0f}},
    {"rgba to float keeps alpha", PixelType::RGBA8, {0, 255, 10, 0}, PixelType::RGBA32F, {0.0f, 1.0f, 10.0f / 255.0f, 0.0f}},
    {"float halves round up", PixelType::RGBA32F, {0.5f, 0.25f, 0.0f, 1.0f}, PixelType::RGBA8, {128, 64, 0, 255}},
    {"float clamps", PixelType::RGBA32F, {-0.1f, 1.5f, 1e30f, -1e30f}, PixelType::RGBA8, {0, 255, 255, 0}},
    {"float NaN gives 0", PixelType::RGBA32F, {NaN, 0.998f, 0.002f, 0.0019f}, PixelType::RGBA8, {0, 254, 1, 0}},
    {"float to rgb drops alpha", PixelType::RGBA32F, {0.1f, 0.2f, 0.3f, 0.0f}, PixelType::RGB8, {26, 51, 77, 0}},
    {"float red to grey", PixelType::RGBA32F, {1.0f, 0.0f, 0.0f, 1.0f}, PixelType::L8, {54}},
    {"float green to grey", PixelType::RGBA32F, {0.0f, 1.0f, 0.0f, 0.0f}, PixelType::L8, {182}},
    {"float clamps before luminance", PixelType::RGBA32F, {2.0f, 0.0f, -3.0f, 1.0f}, PixelType::L8, {54}},
    {"float white to grey", PixelType::RGBA32F, {1.0f, 1.0f, 1.0f, 0.5f}, PixelType::L8, {255}},
    {"float to float unchanged", PixelType::RGBA32F, {-1.0f, 2.5f, 0.5f, 3.0f}, PixelType::RGBA32F, {-1.0f, 2.5f, 0.5f, 3.0f}},
    {"rgb red to grey", PixelType::RGB8, {255, 0, 0}, PixelType::L8, {54}},
    {"rgb blue to grey", PixelType::RGB8, {0, 0, 255}, PixelType::L8, {18}},
    {"rgb tie rounds up", PixelType::RGB8, {0, 14, 76}, PixelType::L8, {16}},
    {"rgba to grey ignores alpha", PixelType::RGBA8, {10, 20, 30, 0}, PixelType::L8, {19}},
    {"rgb white to grey", PixelType::RGB8, {255, 255, 255}, PixelType::L8, {255}},
    {"grey to rgb replicates", PixelType::L8, {200}, PixelType::RGB8, {200, 200, 200}},
    {"grey to rgba, opaque", PixelType::L8, {7}, PixelType::RGBA8, {7, 7, 7, 255}},
    {"rgba to rgb drops alpha", PixelType::RGBA8, {1, 2, 3, 4}, PixelType::RGB8, {1, 2, 3}},
    {"rgb to rgba, opaque", PixelType::RGB8, {1, 2, 3}, PixelType::RGBA8, {1, 2, 3, 255}},
};

}  // namespace

TEST(PixelConversion, TableOfConversions)
{
    for (const ConversionCase& c : Conversions) {
        SCOPED_TRACE(c.what);
        const std::vector<unsigned char> source = Pack(c.from, c.in);
        // The target is prefilled with 0xAB so that any channel left unwritten shows as a wrong
        // value.
        std::vector<unsigned char> target(BytesPerPixel(c.to), 0xAB);
        ConvertPixels(source.data(), c.from, target.data(), c.to, 1);
        const Values got = Unpack(c.to, target);
        // Only the channels the target type holds are compared; RGBA32F holds four floats in its
        // 16 bytes.
        const std::size_t channels = c.to == PixelType::RGBA32F ? 4 : BytesPerPixel(c.to);
        for (std::size_t ch = 0; ch < channels; ++ch) {
            EXPECT_NEAR(got[ch], c.out[ch], 1e-6f) << "channel " << ch;
        }
    }
}

// Every byte value survives 8-bit -> float -> 8-bit in each 8-bit type.
TEST(PixelConversion, EightBitValuesSurviveFloat)
{
    for (PixelType type : {PixelType::L8, PixelType::RGB8, PixelType::RGBA8}) {
        // step is the byte size of one pixel, and each type gets 256 pixels.
        const std::size_t step = BytesPerPixel(type);
        std::vector<unsigned char> source(256 * step);
        for (std::size_t i = 0; i < source.size(); ++i) {
            // Offsetting each channel by 37 per channel index makes the channels of a pixel
            // differ, while every byte value still appears in each channel across the 256 pixels.
            source[i] = static_cast<unsigned char>((i / step + i % step * 37) & 0xFF);
        }
        // Each RGBA32F pixel takes 16 bytes.
        std::vector<unsigned char> floats(256 * 16);
        std::vector<unsigned char> back(source.size(), 0);
        ConvertPixels(source.data(), type, floats.data(), PixelType::RGBA32F, 256);
        ConvertPixels(floats.data(), PixelType::RGBA32F, back.data(), type, 256);
        EXPECT_EQ(source, back) << "type " << static_cast<int>(type);
    }
}

// A run of pixels converts each pixel at its own stride and writes nothing past the run.
TEST(PixelConversion, RunsUseEachTypesStride)
{
    const unsigned char rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    // Three RGB8 pixels make three grey bytes, and the fourth byte is a guard that must keep 0xCC.
    std::vector<unsigned char> grey(4, 0xCC);
    ConvertPixels(rgb, PixelType::RGB8, grey.data(), PixelType::L8, 3);
    EXPECT_EQ(grey, (std::vector<unsigned char>{54, 182, 18, 0xCC}));

    // Three pixels of RGBA8 output take 12 bytes, with alpha 255 added, and byte 13 is the guard.
    std::vector<unsigned char> rgba(13, 0xCC);
    ConvertPixels(rgb, PixelType::RGB8, rgba.data(), PixelType::RGBA8, 3);
    EXPECT_EQ(rgba, (std::vector<unsigned char>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0xCC}));
}

TEST(PixelConversion, HostCodes)
{
    struct Row {
        int code;
        bool known;
        std::size_t bytes;
    };
    // Each known code equals its PixelType's value: 1, 3, 4 and 12 give 1, 3, 4 and 16 bytes per
    // pixel, and every other code gives no value.
    const Row rows[] = {{1, true, 1}, {3, true, 3}, {4, true, 4}, {12, true, 16},
                        {0, false, 0}, {2, false, 0}, {8, false, 0}, {-1, false, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        const auto type = ToPixelType(row.code);
        ASSERT_EQ(type.has_value(), row.known);
        if (type) {
            EXPECT_EQ(static_cast<int>(*type), row.code);
            EXPECT_EQ(BytesPerPixel(*type), row.bytes);
        }
    }
}
