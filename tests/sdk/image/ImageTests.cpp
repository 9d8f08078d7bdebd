/*
 * Checks Image, a grid of pixels stored in one pixel type that can be read or written per pixel or
 * per line in any pixel type, converting on the way. New refuses shapes it cannot store and starts
 * every byte at zero. The get and set calls fail without writing when the row, column or type is
 * out of range. Duplicate makes a separate image converted to a chosen type.
 */
#include "image/Image.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

using zolt::host::BytesPerPixel;
using zolt::host::Image;
using zolt::host::PixelType;

namespace {

// These are the pixel types the tests treat as valid; 0, 2 and 5 cast to PixelType serve as
// invalid ones.
const PixelType AllTypes[] = {PixelType::L8, PixelType::RGB8, PixelType::RGBA8, PixelType::RGBA32F};

// Reads one pixel as RGBA8 and expects success; on failure the pixel comes back all zero.
std::array<unsigned char, 4> Rgba8At(const Image& image, unsigned x, unsigned y)
{
    std::array<unsigned char, 4> pixel = {};
    EXPECT_TRUE(image.GetPixel(x, y, PixelType::RGBA8, pixel.data()));
    return pixel;
}

// Gives each of the 4 by 3 pixels distinct channel values, all within 0..255, so a pixel read from
// the wrong row or column shows; for example, (1, 2) gives 41, 142, 37, 205.
std::array<unsigned char, 4> Pattern(unsigned x, unsigned y)
{
    return {static_cast<unsigned char>(x * 40 + 1), static_cast<unsigned char>(y * 70 + 2),
            static_cast<unsigned char>(x * 11 + y * 13), static_cast<unsigned char>(255 - x * 50)};
}

}  // namespace

TEST(Image, NewRefusesEmptyOrUnknownShapes)
{
    struct Row {
        const char* what;
        unsigned width;
        unsigned height;
        PixelType type;
    };
    // In the overflow row, 0xFFFFFFFF × 0xFFFFFFFF × 16 bytes is about 2^68, more than a 64-bit
    // count can hold, so New must refuse it rather than wrap.
    const Row rows[] = {
        {"zero width", 0, 4, PixelType::RGBA8},
        {"zero height", 4, 0, PixelType::L8},
        {"not a pixel type", 4, 4, static_cast<PixelType>(2)},
        {"storage overflows", 0xFFFFFFFFu, 0xFFFFFFFFu, PixelType::RGBA32F},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Image::New(row.width, row.height, row.type), nullptr) << row.what;
    }
}

TEST(Image, NewImageIsZeroInEveryType)
{
    for (PixelType type : AllTypes) {
        auto image = Image::New(3, 2, type);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->Width(), 3u);
        EXPECT_EQ(image->Height(), 2u);
        EXPECT_EQ(image->Type(), type);
        // The line buffer is prefilled with 0x5A so that a GetLine which wrote nothing cannot pass
        // as zero.
        std::vector<unsigned char> line(3 * BytesPerPixel(type), 0x5A);
        for (unsigned y = 0; y < 2; ++y) {
            ASSERT_TRUE(image->GetLine(y, type, line.data()));
            EXPECT_EQ(line, std::vector<unsigned char>(line.size(), 0));
        }
    }
}

// Pixels set one by one come back through lines and pixels of a non-square image,
// so rows and columns are addressed at the right stride in each storage type.
TEST(Image, PixelsAndLinesAgreeInEveryStorageType)
{
    // RGBA8 values survive float storage exactly, so both storages must return the pattern byte
    // for byte.
    for (PixelType storage : {PixelType::RGBA8, PixelType::RGBA32F}) {
        SCOPED_TRACE(static_cast<int>(storage));
        auto image = Image::New(4, 3, storage);
        ASSERT_NE(image, nullptr);
        for (unsigned y = 0; y < 3; ++y) {
            for (unsigned x = 0; x < 4; ++x) {
                ASSERT_TRUE(image->SetPixel(x, y, PixelType::RGBA8, Pattern(x, y).data()));
            }
        }
        for (unsigned y = 0; y < 3; ++y) {
            std::vector<unsigned char> line(4 * 4);
            ASSERT_TRUE(image->GetLine(y, PixelType::RGBA8, line.data()));
            for (unsigned x = 0; x < 4; ++x) {
                const auto expected = Pattern(x, y);
                EXPECT_EQ(std::memcmp(line.data() + x * 4, expected.data(), 4), 0) << x << "," << y;
                EXPECT_EQ(Rgba8At(*image, x, y), expected);
            }
        }
    }
}

TEST(Image, SetLineChangesOnlyThatRow)
{
    for (PixelType storage : AllTypes) {
        SCOPED_TRACE(static_cast<int>(storage));
        auto image = Image::New(2, 3, storage);
        ASSERT_NE(image, nullptr);
        // Eight floats are two white RGBA pixels, one full row of this 2-wide image.
        const float white[8] = {1, 1, 1, 1, 1, 1, 1, 1};
        ASSERT_TRUE(image->SetLine(1, PixelType::RGBA32F, white));
        for (unsigned y = 0; y < 3; ++y) {
            for (unsigned x = 0; x < 2; ++x) {
                const unsigned char v = y == 1 ? 255 : 0;
                // Alpha reads as 255 everywhere for L8 and RGB8 storage, which hold no alpha. In
                // RGBA storage the untouched rows keep the zero alpha New gave them.
                const unsigned char a = y == 1 || storage == PixelType::L8 || storage == PixelType::RGB8 ? 255 : 0;
                EXPECT_EQ(Rgba8At(*image, x, y), (std::array<unsigned char, 4>{v, v, v, a})) << x << "," << y;
            }
        }
    }
}

TEST(Image, OutOfRangeAccessFailsAndWritesNothing)
{
    auto image = Image::New(2, 2, PixelType::RGBA8);
    ASSERT_NE(image, nullptr);
    const unsigned char red[8] = {255, 0, 0, 255, 255, 0, 0, 255};
    unsigned char sink[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    // Row 2 and column 2 are one past the end of a 2 by 2 image, and 5 and 0 are not pixel types,
    // so each of these calls must fail.
    EXPECT_FALSE(image->SetLine(2, PixelType::RGBA8, red));
    EXPECT_FALSE(image->SetPixel(2, 0, PixelType::RGBA8, red));
    EXPECT_FALSE(image->SetPixel(0, 2, PixelType::RGBA8, red));
    EXPECT_FALSE(image->SetLine(0, static_cast<PixelType>(5), red));
    EXPECT_FALSE(image->GetLine(2, PixelType::RGBA8, sink));
    EXPECT_FALSE(image->GetPixel(0, 7, PixelType::RGBA8, sink));
    EXPECT_FALSE(image->GetPixel(0, 0, static_cast<PixelType>(0), sink));
    // The sink still holds its 9s, so the failed reads wrote nothing, and the loop below shows the
    // failed writes left the image zero.
    EXPECT_EQ(sink[0], 9);
    for (unsigned y = 0; y < 2; ++y) {
        for (unsigned x = 0; x < 2; ++x) {
            EXPECT_EQ(Rgba8At(*image, x, y), (std::array<unsigned char, 4>{0, 0, 0, 0}));
        }
    }
}

// A duplicate is a separate image holding the pixels converted to its own type.
TEST(Image, DuplicateConvertsAndIsIndependent)
{
    auto source = Image::New(3, 1, PixelType::RGBA32F);
    ASSERT_NE(source, nullptr);
    // The three pixels are red with alpha 0.25, opaque grey at 0.4, and (2, -1, 0, 0), which
    // clamps to red when made 8-bit.
    const float pixels[12] = {1.0f, 0.0f, 0.0f, 0.25f, 0.4f, 0.4f, 0.4f, 1.0f, 2.0f, -1.0f, 0.0f, 0.0f};
    ASSERT_TRUE(source->SetLine(0, PixelType::RGBA32F, pixels));

    struct Row {
        PixelType type;
        std::vector<unsigned char> rgba8;  // the duplicate read back as RGBA8
    };
    // 0.25 × 255 = 63.75 gives alpha 64, and 0.4 × 255 = 102. RGB8 and L8 read back with alpha 255
    // since they hold none, and red becomes 54 in L8.
    const Row rows[] = {
        {PixelType::RGBA8, {255, 0, 0, 64, 102, 102, 102, 255, 255, 0, 0, 0}},
        {PixelType::RGB8, {255, 0, 0, 255, 102, 102, 102, 255, 255, 0, 0, 255}},
        {PixelType::L8, {54, 54, 54, 255, 102, 102, 102, 255, 54, 54, 54, 255}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.type));
        auto copy = source->Duplicate(row.type);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->Type(), row.type);
        EXPECT_EQ(copy->Width(), 3u);
        EXPECT_EQ(copy->Height(), 1u);
        std::vector<unsigned char> line(12);
        ASSERT_TRUE(copy->GetLine(0, PixelType::RGBA8, line.data()));
        EXPECT_EQ(line, row.rgba8);
    }

    // Changing the duplicate's first pixel leaves the source as it was, while the duplicate's
    // other two pixels still match the source.
    auto same = source->Duplicate(PixelType::RGBA32F);
    ASSERT_NE(same, nullptr);
    const float black[4] = {0, 0, 0, 0};
    ASSERT_TRUE(same->SetPixel(0, 0, PixelType::RGBA32F, black));
    float kept[12];
    ASSERT_TRUE(source->GetLine(0, PixelType::RGBA32F, kept));
    EXPECT_EQ(std::memcmp(kept, pixels, sizeof pixels), 0);
    ASSERT_TRUE(same->GetLine(0, PixelType::RGBA32F, kept));
    EXPECT_EQ(std::memcmp(kept + 4, pixels + 4, 8 * sizeof(float)), 0);
    EXPECT_EQ(kept[0], 0.0f);
}
