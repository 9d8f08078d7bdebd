/*
 * Checks the sRGB color mapping that ColorMapping::Make builds, and Make answers only to the exact
 * name vusk-default:sRGB. FromLinearFast converts RGBA float pixels in place, encoding the colour
 * channels and leaving alpha as it was. The tests cover its curve values, how its count is read,
 * and a null buffer.
 */
#include "image/ColorMapping.h"

#include <gtest/gtest.h>

#include <vector>

using zolt::host::ColorMapping;

TEST(ColorMapping, OnlyKnownNamesMakeAMapping)
{
    EXPECT_NE(ColorMapping::Make("vusk-default:sRGB"), nullptr);
    // Matching is exact, so a wrong case, a trailing space, a missing part or the empty string
    // each give nullptr.
    for (const char* name : {"", "sRGB", "vusk-default:srgb", "vusk-default:sRGB ", "vusk-default:"}) {
        EXPECT_EQ(ColorMapping::Make(name), nullptr) << '"' << name << '"';
    }
}

TEST(ColorMapping, SrgbCurveValues)
{
    struct Row {
        float linear;
        float srgb;
    };
    // The rows follow the sRGB encoding. Below the knee the value is scaled by 12.92, so 0.002
    // gives 0.02584. Above it the value is 1.055 × x^(1/2.4) − 0.055, so 0.5 gives 0.7353570, and
    // 2.0 goes above 1 because nothing clamps.
    const Row rows[] = {
        {0.0f, 0.0f},
        {1.0f, 1.0f},
        {0.002f, 0.02584f},        // linear segment
        {0.0031308f, 0.0404499f},  // the knee
        {0.18f, 0.4613561f},
        {0.5f, 0.7353570f},
        {2.0f, 1.3532560f},        // not clamped
    };
    auto mapping = ColorMapping::Make("vusk-default:sRGB");
    ASSERT_NE(mapping, nullptr);
    for (const Row& row : rows) {
        // Alpha is set to 0.25 to show it is left alone while the three colour channels change.
        float pixel[4] = {row.linear, row.linear, row.linear, 0.25f};
        ASSERT_TRUE(mapping->FromLinearFast(pixel, 1));
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(pixel[c], row.srgb, 2e-6f) << "linear " << row.linear << " channel " << c;
        }
        EXPECT_EQ(pixel[3], 0.25f);
    }
}

// The count is in pixels: every one of them is converted, the last included, and
// nothing after them is touched; alpha stays as it was.
TEST(ColorMapping, CountIsInPixels)
{
    auto mapping = ColorMapping::Make("vusk-default:sRGB");
    ASSERT_NE(mapping, nullptr);
    for (std::size_t count : {1u, 2u, 5u, 64u}) {
        SCOPED_TRACE(count);
        // Each pixel is four floats. The extra pixel after the run must keep 0.5 everywhere, while
        // 0.5 inside the run maps to 0.7353570.
        std::vector<float> line((count + 1) * 4, 0.5f);  // one guard pixel after the run
        ASSERT_TRUE(mapping->FromLinearFast(line.data(), count));
        for (std::size_t i = 0; i < count; ++i) {
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(line[i * 4 + c], 0.7353570f, 2e-6f) << "pixel " << i;
            }
            EXPECT_EQ(line[i * 4 + 3], 0.5f) << "alpha of pixel " << i;
        }
        for (std::size_t f = count * 4; f < line.size(); ++f) {
            EXPECT_EQ(line[f], 0.5f) << "guard float " << f;
        }
    }
}

TEST(ColorMapping, NullBuffer)
{
    auto mapping = ColorMapping::Make("vusk-default:sRGB");
    ASSERT_NE(mapping, nullptr);
    // A null buffer is accepted only with a count of 0; with pixels to convert, the call fails.
    EXPECT_TRUE(mapping->FromLinearFast(nullptr, 0));
    EXPECT_FALSE(mapping->FromLinearFast(nullptr, 3));
}
