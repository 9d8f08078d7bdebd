/*
 * Checks GenerateFilterImage, which is given a filter and the source of its metrics. The tests
 * expect it to ask the metrics for a size first. Only when that answer succeeds with a positive
 * width and height does it call the filter's Generate at exactly that size and return the image
 * handed back. Both test filters act as their own metrics, so each call passes the same object
 * twice.
 */
#include "image/ImageFilter.h"

#include <gtest/gtest.h>

#include <memory>

using zolt::host::GenerateFilterImage;
using zolt::host::Image;
using zolt::host::ImageFilter;
using zolt::host::ImageFilterMetrics;
using zolt::host::ImageMetrics;
using zolt::host::PixelType;

namespace {

// A filter that renders a checker at whatever size it is asked for and records the request.
class CheckerFilter : public ImageFilter, public ImageFilterMetrics {
public:
    CheckerFilter(int width, int height) : mWidth(width), mHeight(height) {}

    // Reports the configured size and whatever result the test set, so a failing result, or a size
    // of zero or less, can be tried.
    unsigned Generate(ImageMetrics& metrics) override
    {
        metrics.maxWidth = mWidth;
        metrics.maxHeight = mHeight;
        metrics.pixelType = 4;
        return mMetricsResult;
    }

    // Counts calls and records the requested size so the tests can check that the metrics' size
    // was passed through. The image alternates 0 and 255 by the parity of x + y.
    unsigned Generate(int width, int height, void*, std::shared_ptr<Image>& image) override
    {
        ++generated;
        askedWidth = width;
        askedHeight = height;
        image = Image::New(static_cast<unsigned>(width), static_cast<unsigned>(height), PixelType::L8);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const unsigned char v = (x + y) % 2 ? 255 : 0;
                image->SetPixel(static_cast<unsigned>(x), static_cast<unsigned>(y), PixelType::L8, &v);
            }
        }
        return 0;
    }

    // This is the result the metrics call returns; the tests treat 0 as success.
    unsigned mMetricsResult = 0;
    int generated = 0;
    int askedWidth = 0;
    int askedHeight = 0;

private:
    int mWidth;
    int mHeight;
};

// A filter that holds one image and hands it out at its own size, or answers 1
// with no image while it holds none.
class HoldFilter : public ImageFilter, public ImageFilterMetrics {
public:
    explicit HoldFilter(std::shared_ptr<Image> image) : mImage(std::move(image)) {}

    // Reports the held image's size, or 1024 by 1024 while no image is held.
    unsigned Generate(ImageMetrics& metrics) override
    {
        metrics.maxWidth = mImage ? static_cast<int>(mImage->Width()) : 1024;
        metrics.maxHeight = mImage ? static_cast<int>(mImage->Height()) : 1024;
        return 0;
    }

    // With no image it answers 1 and leaves image empty; otherwise it hands out the held image
    // itself along with mGenerateResult.
    unsigned Generate(int, int, void*, std::shared_ptr<Image>& image) override
    {
        if (!mImage) {
            return 1;
        }
        image = mImage;
        return mGenerateResult;
    }

    unsigned mGenerateResult = 0;

private:
    std::shared_ptr<Image> mImage;
};

}  // namespace

TEST(ImageFilter, GeneratesAtTheSizeTheMetricsGive)
{
    const int sizes[][2] = {{1, 1}, {7, 3}, {2, 9}, {256, 256}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
        CheckerFilter filter(size[0], size[1]);
        // Each call makes one Generate, at the width and height the metrics gave; for example, 7
        // by 3 comes back 7 wide and 3 high.
        auto image = GenerateFilterImage(filter, filter);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->Width(), static_cast<unsigned>(size[0]));
        EXPECT_EQ(image->Height(), static_cast<unsigned>(size[1]));
        EXPECT_EQ(filter.generated, 1);
        EXPECT_EQ(filter.askedWidth, size[0]);
        EXPECT_EQ(filter.askedHeight, size[1]);
    }
}

TEST(ImageFilter, UnusableMetricsSkipTheFilter)
{
    struct Row {
        const char* what;
        int width;
        int height;
        unsigned result;
    };
    const Row rows[] = {
        {"metrics fail", 8, 8, 0x80000000u},
        {"zero width", 0, 8, 0},
        {"negative height", 8, -2, 0},
    };
    for (const Row& row : rows) {
        CheckerFilter filter(row.width, row.height);
        filter.mMetricsResult = row.result;
        // No row ever reaches Generate, so generated stays 0.
        EXPECT_EQ(GenerateFilterImage(filter, filter), nullptr) << row.what;
        EXPECT_EQ(filter.generated, 0) << row.what;
    }
}

TEST(ImageFilter, HeldImageGoesOutAsItIs)
{
    auto held = Image::New(5, 2, PixelType::RGBA8);
    HoldFilter filter(held);
    // The result is the same shared image, not a copy, since the pointers compare equal.
    EXPECT_EQ(GenerateFilterImage(filter, filter), held);

    HoldFilter empty(nullptr);
    // With no held image the filter answers 1 and no image comes out.
    EXPECT_EQ(GenerateFilterImage(empty, empty), nullptr);

    HoldFilter failing(held);
    failing.mGenerateResult = 0x80000001u;
    // A failing result drops the image even though Generate set one.
    EXPECT_EQ(GenerateFilterImage(failing, failing), nullptr);
}
