// Render results into host images: convertImage for every engine format and channel
// order, and the texture store's hand-over from the render thread to the main thread.

#include "HostFixture.h"
#include "TestRenderResult.h"

#include <atomic>
#include <thread>

#include <parvex/framework/memory.h>

#include "ColourSpace.h"
#include "ParvexHelpers.h"
#include "ReducedResult.h"
#include "ParvexTextureStore.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t RGBA = PARVEX_CHANNEL_ORDER_RGBA;
constexpr std::uint8_t BGRA = PARVEX_CHANNEL_ORDER_BGRA;

size_t bytesPer(int hostType)
{
    return hostType == 12 ? 16 : static_cast<size_t>(hostType);
}

// Every pixel of a host image in its own type, rows top first.
Bytes pixelsOf(const CZtUser_Image& image)
{
    Bytes out(image.Width() * image.Height() * bytesPer(image.Format()));
    const size_t row = image.Width() * bytesPer(image.Format());
    for (unsigned y = 0; y < image.Height(); ++y)
        EXPECT_EQ(image.GetLine(y, image.Format(), out.data() + y * row), ZT_OK);
    return out;
}

class ConvertImage : public HostFixture {
protected:
    // An output key of the texture store, only compared by address.
    Parvora::OutputInstance* const output = reinterpret_cast<Parvora::OutputInstance*>(0x1000);
};

TEST_F(ConvertImage, EveryFormatAndChannelOrder)
{
    const struct {
        const char* name;
        std::uint8_t format;
        std::uint8_t order;
        unsigned width, height;
        Bytes source;
        int hostType;
        Bytes expected;
    } cases[] = {
        {"RGBA8", 0, RGBA, 3, 2,
            {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}, 4,
            {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
        {"BGRA8", 0, BGRA, 2, 1, {1, 2, 3, 4, 5, 6, 7, 8}, 4, {3, 2, 1, 4, 7, 6, 5, 8}},
        {"RGBA8 other order", 0, 0x1B, 2, 1, {1, 2, 3, 4, 5, 6, 7, 8}, 4, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"RGB8", 8, RGBA, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"BGR8", 8, BGRA, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 3, {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}},
        {"L8", 12, RGBA, 3, 1, {10, 20, 30}, 1, {10, 20, 30}},
        {"L8 swap order", 12, BGRA, 3, 1, {10, 20, 30}, 1, {10, 20, 30}},
        {"RGBA16", 16, RGBA, 2, 1,
            {0xFF, 0x12, 0x00, 0x56, 0x7F, 0x9A, 0x01, 0xDE, 0x34, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0x80, 0x7F}, 4,
            {0x13, 0x56, 0x9A, 0xDD, 0x01, 0x00, 0xFF, 0x7F}},
        {"BGRA16", 16, BGRA, 1, 2,
            {0xFF, 0x12, 0x00, 0x56, 0x7F, 0x9A, 0x01, 0xDE, 0x34, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0x80, 0x7F}, 4,
            {0x9A, 0x56, 0x13, 0xDD, 0xFF, 0x00, 0x01, 0x7F}},
        {"L16", 28, RGBA, 2, 2, {0x11, 0xA0, 0xFF, 0x00, 0x00, 0xFF, 0x80, 0x42}, 1, {0x9F, 0x01, 0xFE, 0x42}},
        {"L16 swap order", 28, BGRA, 3, 1, {1, 7, 2, 8, 3, 9}, 1, {7, 8, 9}},
        {"format 20", 20, RGBA, 2, 2, Bytes(32, 7), 3, {255, 0, 255}},
        {"format 0 with a further bit", 0x40, RGBA, 1, 1, Bytes(4, 7), 3, {255, 0, 255}},
        {"format 255", 255, BGRA, 1, 1, Bytes(4, 7), 3, {255, 0, 255}},
    };
    for (const auto& c : cases) {
        Bytes buffer = c.source;
        int released = 0;
        Parvora::RenderResultPtr result(TestRenderResult::make(buffer, c.width, c.height, c.format, c.order, &released));
        CZtUser_Image image = convertImage(result.get());
        ASSERT_TRUE(image.test()) << c.name;
        const bool known = c.hostType != 3 || c.format == 8;
        EXPECT_EQ(image.Format(), c.hostType) << c.name;
        EXPECT_EQ(image.Width(), known ? c.width : 1u) << c.name;
        EXPECT_EQ(image.Height(), known ? c.height : 1u) << c.name;
        EXPECT_EQ(pixelsOf(image), c.expected) << c.name;
        if (!known) {
            EXPECT_EQ(buffer, c.source) << c.name << ": an unknown format is not touched";
        }
        result.reset();
        EXPECT_EQ(released, 1) << c.name;
    }
}

// For an sRGB clip the engine's linear colours are encoded with the sRGB curve (worked out
// by hand: 8 -> 50, 64 -> 137, 128 -> 188, 200 -> 229, 1 -> 13); alpha stays as it is.
// 16-bit formats are encoded from all their bits (0x00FF -> 13 and 0x0040 -> 3, where
// their high bytes alone give 0); their alpha is rounded to the nearest 8-bit value, as the
// engine rounds the alpha of an 8-bit output (0x4CCD, 0.3, gives 77 where its high byte is
// 76). An RGB8 output computed as RGBA16 becomes an RGB8 image without its alpha.
TEST_F(ConvertImage, SRGBEncodesLinearColoursAndKeepsAlpha)
{
    const struct {
        const char* name;
        std::uint8_t format;
        std::uint8_t order;
        unsigned width, height;
        Bytes source;
        Bytes expected;
        bool withoutAlpha;
        bool sameInLinearClip = false; // only alpha, which is rounded alike in both spaces
    } cases[] = {
        {"RGBA8", 0, RGBA, 2, 1, {0, 8, 64, 77, 128, 200, 1, 10}, {0, 50, 137, 77, 188, 229, 13, 10}, false},
        {"BGRA8", 0, BGRA, 1, 1, {64, 8, 0, 77}, {0, 50, 137, 77}, false},
        {"RGB8", 8, RGBA, 1, 2, {0, 8, 64, 128, 200, 1}, {0, 50, 137, 188, 229, 13}, false},
        {"L8", 12, RGBA, 3, 1, {0, 128, 255}, {0, 188, 255}, false},
        {"RGBA16", 16, RGBA, 1, 1, {0xFF, 0x00, 0x40, 0x00, 0x00, 0x80, 0xFF, 0x80}, {13, 3, 188, 0x80}, false},
        {"BGRA16", 16, BGRA, 1, 1, {0x00, 0x80, 0x40, 0x00, 0xFF, 0x00, 0x00, 0x7F}, {13, 3, 188, 0x7F}, false},
        {"RGBA16 alpha rounded", 16, RGBA, 2, 1,
            {0, 0, 0, 0, 0, 0, 0xCD, 0x4C, 0, 0, 0, 0, 0, 0, 0x7F, 0x80}, {0, 0, 0, 77, 0, 0, 0, 128}, false, true},
        {"L16", 28, RGBA, 3, 1, {0xFF, 0x00, 0x42, 0x37, 0xFF, 0xFF}, {13, 128, 255}, false},
        {"RGBA16 as RGB8", 16, RGBA, 2, 1,
            {0xFF, 0x00, 0x40, 0x00, 0x00, 0x80, 0xFF, 0x80, 0xFF, 0xFF, 0x00, 0x00, 0x42, 0x37, 0x12, 0x34},
            {13, 3, 188, 255, 0, 128}, true},
        {"BGRA16 as RGB8", 16, BGRA, 1, 1, {0x00, 0x80, 0x40, 0x00, 0xFF, 0x00, 0x00, 0x7F}, {13, 3, 188}, true},
    };
    for (const auto& c : cases) {
        // A new image, and a reused one of the same size and type.
        const int hostType = c.format == 8 || c.withoutAlpha ? 3 : c.format == 0 || c.format == 16 ? 4 : 1;
        CZtUser_Image reusable;
        CZtUser_ImageService().New(reusable, c.width, c.height, hostType, 0);
        for (const CZtUser_Image& into : {CZtUser_Image(), reusable}) {
            Bytes buffer = c.source;
            Parvora::RenderResultPtr result(TestRenderResult::make(buffer, c.width, c.height, c.format, c.order));
            CZtUser_Image image = convertImage(result.get(), into, true, c.withoutAlpha);
            EXPECT_EQ(image.Format(), hostType) << c.name;
            EXPECT_EQ(pixelsOf(image), c.expected) << c.name << (into.test() ? " reused" : " new");
            if (into.test()) {
                EXPECT_EQ(image, into) << c.name << ": the image of the same size and type is reused";
            }
        }
        Bytes buffer = c.source;
        Parvora::RenderResultPtr result(TestRenderResult::make(buffer, c.width, c.height, c.format, c.order));
        EXPECT_EQ(pixelsOf(convertImage(result.get())) == c.expected, c.sameInLinearClip)
            << c.name << ": not encoded unless asked";
    }
}

TEST_F(ConvertImage, LinearRGBA16WithoutAlphaRoundsItsColours)
{
    Bytes buffer = {0xFF, 0x12, 0x00, 0x56, 0x7F, 0x9A, 0x01, 0xDE, 0x34, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0x80, 0x7F};
    Parvora::RenderResultPtr result(TestRenderResult::make(buffer, 2, 1, 16, RGBA));
    CZtUser_Image image = convertImage(result.get(), CZtUser_Image(), false, true);
    EXPECT_EQ(image.Format(), 3);
    EXPECT_EQ(pixelsOf(image), (Bytes{0x13, 0x56, 0x9A, 0x01, 0x00, 0xFF}));
}

TEST_F(ConvertImage, SixteenBitReductionOverWholeImagesRoundsEveryComponent)
{
    // Sizes around the 16-component steps of the reduction, rows of odd length.
    const struct {
        std::uint8_t format;
        std::uint8_t order;
        unsigned width, height;
        unsigned channels;
    } cases[] = {
        {16, RGBA, 7, 5, 4}, {16, BGRA, 4, 4, 4}, {16, RGBA, 1, 9, 4}, {28, RGBA, 17, 3, 1}, {28, BGRA, 16, 1, 1},
        {28, RGBA, 33, 2, 1},
    };
    for (const auto& c : cases) {
        const size_t components = size_t(c.width) * c.height * c.channels;
        Bytes source(components * 2);
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = static_cast<std::uint8_t>((i * 37 + 11) ^ (i >> 3));
        Bytes expected(components);
        for (size_t i = 0; i < components; ++i)
            expected[i] = static_cast<std::uint8_t>((source[2 * i] + 256 * source[2 * i + 1] + 128) / 257);
        if (c.channels == 4 && c.order == BGRA) {
            for (size_t p = 0; p < components; p += 4)
                std::swap(expected[p], expected[p + 2]);
        }
        Bytes buffer = source;
        Parvora::RenderResultPtr result(TestRenderResult::make(buffer, c.width, c.height, c.format, c.order));
        CZtUser_Image image = convertImage(result.get());
        EXPECT_EQ(image.Width(), c.width);
        EXPECT_EQ(image.Height(), c.height);
        EXPECT_EQ(pixelsOf(image), expected) << int(c.format) << " " << c.width << "x" << c.height;
    }
}

TEST_F(ConvertImage, LargeImagesKeepEveryRowInPlace)
{
    // Tall enough to be copied in several blocks of rows, into a new and a reused image.
    const struct {
        std::uint8_t format, order;
        unsigned width, height, bytesPerPixel;
    } cases[] = {{0, RGBA, 300, 1500, 4}, {0, BGRA, 257, 2100, 4}, {8, RGBA, 1001, 700, 3}, {12, RGBA, 4096, 200, 1}};
    for (const auto& c : cases) {
        const size_t bytes = size_t(c.width) * c.height * c.bytesPerPixel;
        Bytes source(bytes);
        for (size_t i = 0; i < bytes; ++i)
            source[i] = static_cast<std::uint8_t>((i * 131 + i / 977) ^ (i >> 11));
        Bytes expected = source;
        if (c.order == BGRA)
            for (size_t p = 0; p < bytes; p += c.bytesPerPixel)
                std::swap(expected[p], expected[p + 2]);
        CZtUser_Image reusable;
        for (int pass = 0; pass < 2; ++pass) {
            Bytes buffer = source;
            Parvora::RenderResultPtr result(TestRenderResult::make(buffer, c.width, c.height, c.format, c.order));
            CZtUser_Image image = convertImage(result.get(), reusable);
            EXPECT_EQ(image == reusable, pass == 1);
            EXPECT_TRUE(pixelsOf(image) == expected) << int(c.format) << " " << c.width << "x" << c.height;
            reusable = image;
        }
    }
}

TEST_F(ConvertImage, ReusesAnImageOfTheSameSizeAndTypeOnly)
{
    const struct {
        const char* name;
        unsigned width, height;
        std::uint8_t format;
        bool reused;
    } cases[] = {
        {"same size and type", 2, 1, 0, true},
        {"RGBA16 reduced to the same type", 2, 1, 16, true},
        {"other width", 1, 2, 0, false},
        {"other height", 2, 2, 0, false},
        {"other type", 2, 1, 8, false},
        {"unknown format", 2, 1, 20, false},
    };
    for (const auto& c : cases) {
        CZtUser_Image reusable;
        ASSERT_EQ(CZtUser_ImageService().New(reusable, 2, 1, 4, 0), ZT_OK);
        const size_t bytes = size_t(c.width) * c.height * (c.format == 16 ? 8 : c.format == 8 ? 3 : 4);
        Bytes buffer(bytes, 0x80);
        Parvora::RenderResultPtr result(TestRenderResult::make(buffer, c.width, c.height, c.format, RGBA));
        CZtUser_Image image = convertImage(result.get(), reusable);
        EXPECT_EQ(image == reusable, c.reused) << c.name;
        if (c.format != 20) {
            EXPECT_EQ(image.Width(), c.width) << c.name;
            EXPECT_EQ(pixelsOf(image), Bytes(bytes / (c.format == 16 ? 2 : 1), 0x80)) << c.name;
        }
        if (!c.reused) {
            EXPECT_EQ(pixelsOf(reusable), Bytes(8, 0)) << c.name << ": the image not taken is untouched";
        }
    }

    // A texture without pixels gives a new, cleared image rather than the old pixels.
    CZtUser_Image reusable;
    ASSERT_EQ(CZtUser_ImageService().New(reusable, 1, 1, 4, 0), ZT_OK);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    ASSERT_EQ(CZtUser_ImageWrite(reusable).SetPixel(0, 0, 4, white), ZT_OK);
    Bytes none;
    Parvora::RenderResultPtr empty(TestRenderResult::make(none, 1, 1, 0, RGBA));
    empty->mTexture.mTexture.pixels = nullptr;
    CZtUser_Image image = convertImage(empty.get(), reusable);
    EXPECT_NE(image, reusable);
    EXPECT_EQ(pixelsOf(image), Bytes(4, 0));
}

// The engine's own rounding of a value in [0, 1] to `levels` + 1 steps (half away from zero).
unsigned engineLevel(float value, float levels)
{
    return static_cast<unsigned>(double(value * levels) + 0.5);
}

// A 16-bit output gives the image the same output computed at 8 bits gives, in both colour
// spaces and whether the result is reduced as it arrives or when it is converted: linear
// colours and every alpha are rounded to the nearest level (0.3 is 0x4CCD at 16 bits and 77,
// not its high byte 76, at 8 bits); sRGB colours are encoded from all 16 bits.
TEST_F(ConvertImage, SixteenBitOutputsGiveWhatTheyGiveAtEightBits)
{
    // Values all over [0, 1], with the halfway points between 8-bit levels among them.
    std::vector<float> values;
    for (unsigned i = 0; i <= 4096; ++i)
        values.push_back(float(i) / 4096.0f);
    for (unsigned level = 0; level < 255; ++level)
        values.push_back((float(level) + 0.5f) / 255.0f);
    values.push_back(0.3f);
    const unsigned width = static_cast<unsigned>(values.size());

    const struct {
        const char* name;
        std::uint8_t format;
        bool toSRGB, withoutAlpha;
    } cases[] = {
        {"RGBA16, linear", 16, false, false},
        {"RGBA16, sRGB", 16, true, false},
        {"RGBA16 as RGB8, linear", 16, false, true},
        {"RGBA16 as RGB8, sRGB", 16, true, true},
        {"L16, linear", 28, false, false},
        {"L16, sRGB", 28, true, false},
    };
    for (const auto& c : cases) {
        const unsigned channels = c.format == 16 ? 4 : 1;
        const unsigned kept = c.withoutAlpha ? 3 : channels;
        // Row 0 holds each value in every channel; row 1 holds 1 - value in the alpha.
        Bytes source(size_t(width) * 2 * channels * 2);
        Bytes expected(size_t(width) * 2 * kept);
        for (unsigned row = 0; row < 2; ++row)
            for (unsigned x = 0; x < width; ++x)
                for (unsigned k = 0; k < channels; ++k) {
                    const bool alpha = k == 3;
                    const float value = row == 1 && alpha ? 1.0f - values[x] : values[x];
                    const unsigned word = engineLevel(value, 65535.0f);
                    const size_t at = (size_t(row) * width + x) * channels + k;
                    source[2 * at] = static_cast<std::uint8_t>(word);
                    source[2 * at + 1] = static_cast<std::uint8_t>(word >> 8);
                    if (k < kept)
                        expected[(size_t(row) * width + x) * kept + k] = static_cast<std::uint8_t>(
                            c.toSRGB && !alpha ? linear16ToSRGB8(static_cast<std::uint16_t>(word))
                                               : engineLevel(value, 255.0f));
                }
        for (bool onArrival : {false, true}) {
            SCOPED_TRACE(onArrival ? "reduced as it arrived" : "reduced when converted");
            Bytes buffer = source;
            Parvora::RenderResultPtr result(TestRenderResult::make(buffer, width, 2, c.format, RGBA));
            CZtUser_Image image;
            if (onArrival) {
                // Handed over as the render thread hands it: through the texture store.
                ParvexTextureStore store;
                ArrivedResult arrived = reduceOnArrival(std::move(result), c.toSRGB, c.withoutAlpha);
                store.addUnresolvedTexture(output, arrived.result.release(), arrived.colourSpace);
                ASSERT_TRUE(store.getResolvedTexture(output, image, c.toSRGB, c.withoutAlpha)) << c.name;
            } else {
                image = convertImage(result.get(), CZtUser_Image(), c.toSRGB, c.withoutAlpha);
            }
            EXPECT_EQ(image.Format(), kept == 4 ? 4 : kept == 3 ? 3 : 1) << c.name;
            const Bytes got = pixelsOf(image);
            ASSERT_EQ(got.size(), expected.size()) << c.name;
            size_t wrong = 0;
            for (size_t i = 0; i < got.size(); ++i)
                if (got[i] != expected[i] && ++wrong <= 4)
                    ADD_FAILURE() << c.name << ": byte " << i << " is " << int(got[i]) << " instead of "
                                  << int(expected[i]);
            EXPECT_EQ(wrong, 0u) << c.name;
        }
    }
}

// A 16-bit result is replaced as it arrives by an 8-bit one of its own memory, and given back
// at once; an 8-bit result, an empty one and one of another platform are kept as they are.
TEST_F(ConvertImage, OnlySixteenBitResultsAreReducedAsTheyArrive)
{
    const struct {
        const char* name;
        std::uint8_t format;
        std::uint8_t platform;
        bool withPixels;
        bool reduced;
        std::uint8_t reducedFormat;
        bool sRGB; // the output's clip when it arrives
    } cases[] = {
        {"RGBA16", 16, 0, true, true, 0, false},
        {"L16", 28, 0, true, true, 12, true},
        {"RGBA8", 0, 0, true, false, 0, false},
        {"L8", 12, 0, true, false, 0, true},
        {"RGBA16 without pixels", 16, 0, false, false, 0, true},
        {"RGBA16 of another platform", 16, 3, true, false, 0, false},
    };
    for (const auto& c : cases) {
        Bytes buffer(64, 0x80);
        int released = 0;
        Parvora::RenderResultPtr result(TestRenderResult::make(buffer, 2, 2, c.format, RGBA, &released));
        result->mTexture.mPlatform = c.platform;
        if (!c.withPixels)
            result->mTexture.mTexture.pixels = nullptr;
        Parvora::RenderResult* const before = result.get();
        ArrivedResult arrived = reduceOnArrival(std::move(result), c.sRGB, false);
        const Parvora::RenderResultPtr& after = arrived.result;
        ASSERT_TRUE(after) << c.name;
        EXPECT_EQ(after.get() != before, c.reduced) << c.name;
        EXPECT_EQ(arrived.colourSpace.encoded, c.reduced) << c.name << ": only reduced pixels are the clip's bytes";
        EXPECT_EQ(arrived.colourSpace.sRGB, c.sRGB) << c.name << ": made for the colour space it was reduced for";
        EXPECT_EQ(released, c.reduced ? 1 : 0) << c.name << ": the 16-bit result goes at once";
        if (c.reduced) {
            EXPECT_EQ(after->mTexture.mTexture.format, c.reducedFormat) << c.name;
            EXPECT_NE(after->mTexture.mTexture.pixels, static_cast<void*>(buffer.data())) << c.name;
        }
    }
}

TEST_F(ConvertImage, NoResultOrForeignTextureGivesMagenta)
{
    Bytes buffer(4, 9);
    Parvora::RenderResultPtr result(TestRenderResult::make(buffer, 1, 1, 0, RGBA));
    result->mTexture.mPlatform = 3;
    for (Parvora::RenderResult* r : {result.get(), static_cast<Parvora::RenderResult*>(nullptr)}) {
        CZtUser_Image image = convertImage(r);
        ASSERT_TRUE(image.test());
        EXPECT_EQ(image.Format(), 3);
        EXPECT_EQ(pixelsOf(image), (Bytes{255, 0, 255}));
    }
}

class TextureStore : public HostFixture {
protected:
    // A 1 x 1 RGBA8 result of one grey level, counting into released.
    Parvora::RenderResult* result(std::uint8_t grey, int* released)
    {
        buffers.push_back(std::make_unique<Bytes>(Bytes{grey, grey, grey, 255}));
        return TestRenderResult::make(*buffers.back(), 1, 1, 0, RGBA, released);
    }
    static std::uint8_t greyOf(const CZtUser_Image& image)
    {
        Bytes p = pixelsOf(image);
        return p.empty() ? 0 : p[0];
    }

    std::vector<std::unique_ptr<Bytes>> buffers;
    // Output instances are only compared by address.
    Parvora::OutputInstance* const outA = reinterpret_cast<Parvora::OutputInstance*>(0x1000);
    Parvora::OutputInstance* const outB = reinterpret_cast<Parvora::OutputInstance*>(0x2000);
};

TEST_F(TextureStore, NothingStoredLeavesTheImageAlone)
{
    ParvexTextureStore store;
    CZtUser_Image image;
    CZtUser_ImageService().New(image, 2, 2, 1, 0);
    CZtUser_Image before = image;
    EXPECT_FALSE(store.getResolvedTexture(outA, image));
    EXPECT_EQ(image, before);
    store.addUnresolvedTexture(outA, nullptr);
    EXPECT_FALSE(store.getResolvedTexture(outA, image));
}

TEST_F(TextureStore, NewestResultIsConvertedOnceAndCached)
{
    int first = 0, second = 0, third = 0;
    ParvexTextureStore store;
    store.addUnresolvedTexture(outA, result(10, &first));
    store.addUnresolvedTexture(outA, result(20, &second));
    EXPECT_EQ(first, 1) << "a newer result releases the older one at once";
    EXPECT_EQ(second, 0);

    CZtUser_Image image;
    ASSERT_TRUE(store.getResolvedTexture(outA, image));
    EXPECT_EQ(greyOf(image), 20);
    EXPECT_EQ(second, 1) << "released right after its conversion";

    CZtUser_Image again;
    ASSERT_TRUE(store.getResolvedTexture(outA, again));
    EXPECT_EQ(again, image) << "the same host image, not a new conversion";

    CZtUser_Image other;
    EXPECT_FALSE(store.getResolvedTexture(outB, other)) << "outputs are kept apart";
    EXPECT_FALSE(other.test());

    // The next render waits beside the cached image until the next request.
    store.addUnresolvedTexture(outA, result(30, &third));
    CZtUser_Image newer;
    ASSERT_TRUE(store.getResolvedTexture(outA, newer));
    EXPECT_NE(newer, image);
    EXPECT_EQ(greyOf(newer), 30);
    EXPECT_EQ(greyOf(image), 20) << "an image handed out earlier keeps its pixels";
    EXPECT_EQ(third, 1);
}

TEST_F(TextureStore, AnSRGBOutputsImageIsEncodedOnce)
{
    ParvexTextureStore store;
    store.addUnresolvedTexture(outA, result(128, nullptr), ResultColourSpace{true, false});
    store.addUnresolvedTexture(outB, result(128, nullptr));
    CZtUser_Image encoded, plain;
    ASSERT_TRUE(store.getResolvedTexture(outA, encoded, true));
    ASSERT_TRUE(store.getResolvedTexture(outB, plain, false));
    EXPECT_EQ(pixelsOf(encoded), (Bytes{188, 188, 188, 255}));
    EXPECT_EQ(pixelsOf(plain), (Bytes{128, 128, 128, 255}));
    CZtUser_Image again;
    ASSERT_TRUE(store.getResolvedTexture(outA, again, true));
    EXPECT_EQ(again, encoded) << "the cached image, not encoded a second time";
    EXPECT_EQ(pixelsOf(again), (Bytes{188, 188, 188, 255}));
}

// A clip takes only what was made for its colour space, which may change between a result's
// arrival and its request (an output switched on after a scene load follows its clip, whose
// filter then asks for the image at once). A result made for the other colour space is
// dropped, an image converted for it is not handed out, and the caller is told so; the next
// result made for the clip's colour space gives the right bytes. The flat colour 0.2, 0.4,
// 0.6 is 33 66 99 in a linear clip and 7c aa cb in an sRGB one.
TEST_F(TextureStore, OnlyAClipOfTheColourSpaceAResultWasMadeForTakesIt)
{
    const Bytes linear = {0x33, 0x66, 0x99, 0xFF}, srgb = {0x7C, 0xAA, 0xCB, 0xFF};
    enum Kind { Reduced, Sixteen, Eight }; // reduced as it arrived, 16 bits kept as computed, 8 bits
    const struct {
        const char* name;
        Kind kind;
        bool arrivedSRGB, takenSRGB;
    } cases[] = {
        {"reduced, sRGB to linear", Reduced, true, false},
        {"reduced, linear to sRGB", Reduced, false, true},
        {"reduced, sRGB unchanged", Reduced, true, true},
        {"reduced, linear unchanged", Reduced, false, false},
        {"16 bits, sRGB to linear", Sixteen, true, false},
        {"16 bits, sRGB unchanged", Sixteen, true, true},
        {"8 bits, linear to sRGB", Eight, false, true},
        {"8 bits, linear unchanged", Eight, false, false},
    };
    for (const auto& c : cases) {
        for (bool takenBefore : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (takenBefore ? ", an image taken before" : ", nothing taken before"));
            ParvexTextureStore store;
            // A result of the case's kind made for a clip of that colour space, as the
            // render thread hands it over.
            const auto arrive = [&](bool sRGB, int* released) {
                const bool eight = c.kind == Eight;
                buffers.push_back(std::make_unique<Bytes>(
                    eight ? Bytes{0x33, 0x66, 0x99, 0xFF} : Bytes{0x33, 0x33, 0x66, 0x66, 0x99, 0x99, 0xFF, 0xFF}));
                Parvora::RenderResultPtr made(
                    TestRenderResult::make(*buffers.back(), 1, 1, eight ? 0 : 16, RGBA, released));
                if (c.kind != Reduced) {
                    store.addUnresolvedTexture(outA, made.release(), ResultColourSpace{sRGB, false});
                    return;
                }
                ArrivedResult arrived = reduceOnArrival(std::move(made), sRGB, false);
                store.addUnresolvedTexture(outA, arrived.result.release(), arrived.colourSpace);
            };
            CZtUser_Image before;
            if (takenBefore) {
                arrive(c.arrivedSRGB, nullptr);
                ASSERT_TRUE(store.getResolvedTexture(outA, before, c.arrivedSRGB));
            }
            int released = 0;
            arrive(c.arrivedSRGB, &released);
            // A reduced result's 16-bit one went as it arrived; any other waits whole.
            EXPECT_EQ(released, c.kind == Reduced ? 1 : 0);

            CZtUser_Image image = before;
            bool otherColourSpace = c.arrivedSRGB == c.takenSRGB; // the opposite of what is due
            const bool taken = store.getResolvedTexture(outA, image, c.takenSRGB, false, &otherColourSpace);
            if (c.arrivedSRGB == c.takenSRGB) {
                ASSERT_TRUE(taken);
                EXPECT_FALSE(otherColourSpace);
                EXPECT_EQ(pixelsOf(image), c.takenSRGB ? srgb : linear);
                continue;
            }
            EXPECT_FALSE(taken);
            EXPECT_TRUE(otherColourSpace);
            EXPECT_EQ(image, before) << "the image is left alone";
            EXPECT_EQ(released, 1) << "the result goes at once";
            CZtUser_Image again;
            EXPECT_FALSE(store.getResolvedTexture(outA, again, c.takenSRGB)) << "nothing of the clip's colour space";

            // The output computed again for its clip.
            arrive(c.takenSRGB, nullptr);
            ASSERT_TRUE(store.getResolvedTexture(outA, image, c.takenSRGB, false, &otherColourSpace));
            EXPECT_FALSE(otherColourSpace);
            EXPECT_EQ(pixelsOf(image), c.takenSRGB ? srgb : linear);
            if (takenBefore) {
                EXPECT_EQ(pixelsOf(before), c.arrivedSRGB ? srgb : linear) << "an image handed out keeps its pixels";
            }
        }
    }
}

TEST_F(TextureStore, CachedImageNobodyElseHoldsIsOverwrittenInPlace)
{
    ParvexTextureStore store;
    store.addUnresolvedTexture(outA, result(10, nullptr));
    CZtUser_Image first;
    ASSERT_TRUE(store.getResolvedTexture(outA, first));
    const IZtImage* const address = first.raw();
    first.clear();

    // Only the store holds the image now: the next result is written into it.
    store.addUnresolvedTexture(outA, result(20, nullptr));
    CZtUser_Image second;
    ASSERT_TRUE(store.getResolvedTexture(outA, second));
    EXPECT_EQ(second.raw(), address);
    EXPECT_EQ(greyOf(second), 20);
    EXPECT_EQ(second.raw()->refCount(), 2u) << "the store's reference and ours";

    // Held by the caller: the next result goes to a new image, the held one keeps its pixels.
    store.addUnresolvedTexture(outA, result(30, nullptr));
    CZtUser_Image third;
    ASSERT_TRUE(store.getResolvedTexture(outA, third));
    EXPECT_NE(third, second);
    EXPECT_EQ(greyOf(second), 20);
    EXPECT_EQ(greyOf(third), 30);
    EXPECT_EQ(second.raw()->refCount(), 1u) << "the store let go of the older image";
}

TEST_F(TextureStore, DestructionReleasesWaitingResultsAndImageReferences)
{
    int waiting = 0, converted = 0;
    CZtUser_Image kept;
    {
        ParvexTextureStore store;
        store.addUnresolvedTexture(outA, result(1, &converted));
        ASSERT_TRUE(store.getResolvedTexture(outA, kept));
        store.addUnresolvedTexture(outB, result(2, &waiting));
        EXPECT_EQ(waiting, 0);
        EXPECT_EQ(kept.raw()->refCount(), 2u) << "the store's reference and ours";
    }
    EXPECT_EQ(waiting, 1);
    EXPECT_EQ(converted, 1);
    EXPECT_EQ(kept.raw()->refCount(), 1u);
}

TEST_F(TextureStore, ResultsArriveFromAnotherThreadWhileTheMainThreadConverts)
{
    constexpr int kResults = 2000;
    std::vector<Bytes> pixels(kResults);
    for (int i = 0; i < kResults; ++i)
        pixels[i] = Bytes{static_cast<std::uint8_t>(i % 251), 0, 0, 255};
    {
        ParvexTextureStore store;
        std::atomic<bool> done{false};
        std::thread render([&] {
            for (int i = 0; i < kResults; ++i)
                store.addUnresolvedTexture(outA, TestRenderResult::make(pixels[i], 1, 1, 0, RGBA, nullptr));
            done = true;
        });
        CZtUser_Image image;
        int requests = 0;
        while (!done || requests == 0) {
            store.getResolvedTexture(outA, image);
            ++requests;
        }
        render.join();
        ASSERT_TRUE(store.getResolvedTexture(outA, image));
        EXPECT_EQ(greyOf(image), (kResults - 1) % 251) << "the last result wins";
    }
}

TEST_F(TextureStore, RequestOffTheMainThreadStopsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ParvexTextureStore store;
    EXPECT_DEATH(
        {
            std::thread other([&] {
                CZtUser_Image image;
                store.getResolvedTexture(outA, image);
            });
            other.join();
        },
        "getResolvedTexture.*CZtUser_ThreadService\\(\\)\\.IsMainThread\\(\\)");
}

} // namespace
