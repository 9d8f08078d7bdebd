/*
 * Tests how InputImage::create sizes, copies or refers to a texture's pixels, how the token behind
 * an image lays out the record the engine reads, and how dirtiness and scoped access behave. Each
 * test builds a texture description with the local helper, creates an image from it, and inspects
 * the token through getToken. The fixture's teardown passes the tag "image" to the counting base's
 * check, which runs after each test body has let its local images go.
 */
#include "countingtest.h"

#include <parvex/framework/inputimage.h>

#include "inputimagetoken.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace
{

using namespace Parvora;

class InputImages : public ParvoraTest::CountingTest
{
protected:
    // Runs after the test body's locals are destroyed, so the check sees only what the released
    // images left behind.
    void TearDown() override { expectBlocksReturned("image"); }
};

// Zero-initialising first clears every field not set here, including the record's reserved bytes.
// Leaving pixels null is how a test asks for an image with no source data. The mipmap count of 3
// is what the record test reads back.
ParvexTexture_ texture(std::uint16_t width, std::uint16_t height, std::uint8_t format, void* pixels = nullptr)
{
    ParvexTexture_ t{};
    t.pixels = pixels;
    t.width = width;
    t.height = height;
    t.format = format;
    t.mipmaps = 3;
    t.channelOrder = PARVEX_CHANNEL_ORDER_RGBA;
    return t;
}

// Gives 0 whenever the token is not the blend kind, as for a record wrapped from another engine.
// It also gives 0 for a blend token that refers to the caller's pixels instead of owning a copy.
std::size_t bufferSize(const shared_ptr<InputImage>& image)
{
    Details::InputImageTokenBlend* blend = image->getToken()->castToImageInputTokenBlend();
    return blend != nullptr ? blend->mBufferSize : 0;
}

TEST_F(InputImages, TheFormatDecidesHowManyBytesAreCopied)
{
    // byteCount is the count handed to create, and expected is the size of the image's own buffer.
    struct Case
    {
        std::uint16_t width, height;
        std::uint8_t format;
        std::size_t byteCount;
        std::size_t expected; // 0: no image
    };
    // Sizes follow from the table. Format 8 on 3x2 gives 18 bytes, 3 per pixel, and format 64
    // gives 96, 16 per pixel. Block formats round each side up, so 5x9 becomes 2x3 blocks and with
    // 8 bytes each that is 48. When the format has a size, a caller's count larger than it is cut
    // to it, and a smaller count refuses the image.
    const Case cases[] = {
        {512, 512, 0, 0, 512 * 512 * 4},
        {512, 512, 0x20, 0, 512 * 512 * 4}, // bit 0x20 does not count
        {512, 512, 0x80, 0, 512 * 512 * 4}, // nor does bit 0x80
        {3, 2, 4, 0, 24},
        {3, 2, 8, 0, 18},
        {3, 2, 12, 0, 6},
        {3, 2, 16, 0, 48},
        {3, 2, 24, 0, 36},
        {3, 2, 28, 0, 12},
        {3, 2, 64, 0, 96},
        {3, 2, 72, 0, 72},
        {3, 2, 76, 0, 24},
        {3, 2, 92, 0, 12},
        {6, 6, 1, 0, 32},   // 2 x 2 blocks of 8 bytes
        {6, 6, 5, 0, 64},   // 2 x 2 blocks of 16 bytes
        {5, 9, 25, 0, 48},  // 2 x 3 blocks
        {3, 2, 2, 100, 100}, // a format outside the table takes the caller's count
        {3, 2, 0, 24, 24},  // a count that fits is fine
        {3, 2, 0, 1000, 24}, // a larger count copies only the image
        {3, 2, 0, 23, 0},   // too small for its format: refused
        {6, 6, 1, 31, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " format " << int(c.format) << " count "
                                        << c.byteCount);
        // At least 512*512*16 bytes, so every case reads within the source. The i*7+1 pattern
        // makes a copy taken from the wrong offset fail the memcmp.
        std::vector<unsigned char> source(std::max<std::size_t>(c.byteCount, 512 * 512 * 16));
        for (std::size_t i = 0; i < source.size(); ++i)
            source[i] = static_cast<unsigned char>(i * 7 + 1);
        const shared_ptr<InputImage> image = InputImage::create(texture(c.width, c.height, c.format, source.data()), c.byteCount);
        if (c.expected == 0)
        {
            EXPECT_FALSE(image);
            continue;
        }
        ASSERT_TRUE(image);
        EXPECT_EQ(bufferSize(image), c.expected);
        const ParvexTextureInput_& record = image->getToken()->mTextureInput;
        ASSERT_NE(record.texture.pixels, nullptr);
        // A different address proves the image copied the pixels rather than keeping the caller's
        // buffer.
        EXPECT_NE(record.texture.pixels, static_cast<void*>(source.data()));
        // The copy's buffer starts on a 16-byte boundary for every format and size in the table.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(record.texture.pixels) % 16, 0u);
        EXPECT_EQ(std::memcmp(record.texture.pixels, source.data(), c.expected), 0);
    }
}

TEST_F(InputImages, TheRecordDescribesTheImageForTheEngine)
{
    // 4x4 at format 8 is 48 bytes (3 per pixel), so index 47 read below is the last byte of the
    // copy.
    std::vector<unsigned char> pixels(4 * 4 * 3, 0xAB);
    const shared_ptr<InputImage> image = InputImage::create(texture(4, 4, 8, pixels.data()), 0);
    ASSERT_TRUE(image);
    Details::InputImageToken& token = *image->getToken();
    const ParvexTextureInput_& record = token.mTextureInput;
    EXPECT_EQ(record.level0Width, 4u);
    EXPECT_EQ(record.level0Height, 4u);
    EXPECT_EQ(record.pixelFormat, 8);
    EXPECT_EQ(record.mipmapCount, 3);
    EXPECT_EQ(record.texture.width, 4);
    EXPECT_EQ(record.texture.format, 8);
    EXPECT_EQ(record.texture.channelOrder, PARVEX_CHANNEL_ORDER_RGBA);
    for (unsigned char byte : record.reserved)
        EXPECT_EQ(byte, 0);

    // Behind the record: the platform number at 48 and the token at 56, which the engine's lock
    // callbacks reach from the record's address.
    const char* base = reinterpret_cast<const char*>(&record);
    EXPECT_EQ(reinterpret_cast<const char*>(&token.mPlatform) - base, 48);
    EXPECT_EQ(reinterpret_cast<const char*>(&token.mSelf) - base, 56);
    EXPECT_EQ(token.mPlatform, 0u);
    // fromTextureInput steps back from the record's address to the token that embeds it. It only
    // works because of the fixed offsets checked above.
    EXPECT_EQ(Details::InputImageToken::fromTextureInput(&record), &token);

    // The copy is private: changing the source later changes nothing.
    pixels.assign(pixels.size(), 0);
    EXPECT_EQ(static_cast<unsigned char*>(record.texture.pixels)[47], 0xAB);
}

TEST_F(InputImages, ImagesWithoutPixelsAreZeroFilledOrRefused)
{
    // Format 0 is 4 bytes per pixel, so 8x8 gives 64 pixels and 256 zeroed bytes.
    const shared_ptr<InputImage> zeros = InputImage::create(texture(8, 8, 0), 0);
    ASSERT_TRUE(zeros);
    const auto* pixels = static_cast<const unsigned char*>(zeros->getToken()->mTextureInput.texture.pixels);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(bufferSize(zeros), 256u);
    for (std::size_t i = 0; i < 256; ++i)
        ASSERT_EQ(pixels[i], 0) << i;

    // Format 2 is not in the size table, so with count 0 and no pixels there is nothing to copy or
    // refer to.
    EXPECT_FALSE(InputImage::create(texture(8, 8, 2), 0)) << "no size and no pixels";
    EXPECT_FALSE(InputImage::create(texture(0, 0, 0), 0)) << "an empty image has no pixels";

    // Without a size the image refers to the caller's pixels.
    unsigned char outside[16] = {};
    // Format 2 with count 0 takes no copy, so the token keeps the caller's address and owns no
    // buffer.
    const shared_ptr<InputImage> referring = InputImage::create(texture(2, 2, 2, outside), 0);
    ASSERT_TRUE(referring);
    EXPECT_EQ(referring->getToken()->mTextureInput.texture.pixels, static_cast<void*>(outside));
    EXPECT_EQ(bufferSize(referring), 0u);

    // An empty texture of a format in the size table has 0 bytes whatever count the caller gives:
    // nothing is copied and the image refers to the caller's pixels.
    const shared_ptr<InputImage> empty = InputImage::create(texture(0, 0, 0, outside), sizeof outside);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->getToken()->mTextureInput.texture.pixels, static_cast<void*>(outside));
    EXPECT_EQ(bufferSize(empty), 0u);
}

TEST_F(InputImages, DirtyUntilResolvedOnce)
{
    // 1x1 at format 0 is 4 bytes, which getBufferSize reports inside the access below.
    const shared_ptr<InputImage> image = InputImage::create(texture(1, 1, 0), 0);
    ASSERT_TRUE(image);
    // The first resolve reports the newly created image as dirty and clears the flag, so the
    // second call reports clean.
    EXPECT_TRUE(image->resolveDirty());
    EXPECT_FALSE(image->resolveDirty());
    {
        InputImage::ScopedAccess access(*image);
        EXPECT_EQ(access.getBufferSize(), 4u);
        EXPECT_EQ(&access.getTextureInput(), &image->getToken()->mTextureInput);
    }
    EXPECT_TRUE(image->resolveDirty()) << "an access may have changed the pixels";
}

TEST_F(InputImages, ScopedAccessHoldsTheTokenMutex)
{
    const shared_ptr<InputImage> image = InputImage::create(texture(1, 1, 0), 0);
    ASSERT_TRUE(image);
    // The attempt runs on a fresh thread, so a lock held by this thread counts as held whatever
    // kind of mutex the token uses. A successful try is unlocked at once so the later check starts
    // from a free mutex.
    auto tryLockElsewhere = [&image]
    {
        std::atomic<bool> locked{false};
        std::thread other([&] {
            if (image->getToken()->mMutex.try_lock())
            {
                locked = true;
                image->getToken()->mMutex.unlock();
            }
        });
        other.join();
        return locked.load();
    };
    {
        InputImage::ScopedAccess access(*image);
        EXPECT_FALSE(tryLockElsewhere());
    }
    EXPECT_TRUE(tryLockElsewhere());
}

TEST_F(InputImages, ARecordOfAnotherEngineIsWrappedWithoutCopying)
{
    unsigned char pixels[4] = {1, 2, 3, 4};
    // Filled by hand like a record from another engine, with its platform number set to 3.
    TextureInputAgnostic input{};
    input.mTextureInput.texture = texture(1, 1, 0, pixels);
    input.mTextureInput.level0Width = 1;
    input.mTextureInput.level0Height = 1;
    input.mPlatform = 3;
    const shared_ptr<InputImage> image = InputImage::create(input);
    ASSERT_TRUE(image);
    // No blend token is made, so there is no copy and the buffer size read under access is 0. The
    // token only carries the given record, platform and self pointer.
    EXPECT_EQ(image->getToken()->castToImageInputTokenBlend(), nullptr);
    EXPECT_EQ(image->getToken()->mTextureInput.texture.pixels, static_cast<void*>(pixels));
    EXPECT_EQ(image->getToken()->mPlatform, 3u);
    EXPECT_EQ(image->getToken()->mSelf, image->getToken());
    InputImage::ScopedAccess access(*image);
    EXPECT_EQ(access.getBufferSize(), 0u);
}

} // namespace
