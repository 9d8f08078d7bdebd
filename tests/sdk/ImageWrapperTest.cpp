// Images, the "$Targa" saver, colour mappings and image filters through the SDK
// wrappers.

#include "HostFixture.h"

#include "zolt/server/ServerObject.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Pixel type codes as passed to New, SetLine, GetLine and Duplicate.
constexpr int L8 = 1;
constexpr int RGB8 = 3;
constexpr int RGBA8 = 4;
constexpr int RGBA32F = 12;

// Bytes in one pixel of a type; RGBA32F holds four 4-byte floats, and any other code gives 0.
size_t bytesPer(int type)
{
    switch (type) {
    case L8: return 1;
    case RGB8: return 3;
    case RGBA8: return 4;
    case RGBA32F: return 16;
    default: return 0;
    }
}

// One pixel's bytes, written either as 8-bit channels or as floats.
std::vector<unsigned char> bytes8(std::initializer_list<int> channels)
{
    std::vector<unsigned char> out;
    for (int c : channels)
        out.push_back(static_cast<unsigned char>(c));
    return out;
}

std::vector<unsigned char> floats(std::initializer_list<float> channels)
{
    // The floats' bytes in memory order, as an RGBA32F buffer holds them.
    std::vector<unsigned char> out(channels.size() * sizeof(float));
    std::memcpy(out.data(), std::data(channels), out.size());
    return out;
}

std::vector<float> asFloats(const std::vector<unsigned char>& bytes)
{
    // Trailing bytes that do not fill a whole float are dropped.
    std::vector<float> out(bytes.size() / sizeof(float));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    return out;
}

// The RGBA8 pixels of a Targa file of 32 bits a pixel (true-colour, uncompressed),
// rows top first; empty when the file is not one.
std::vector<unsigned char> readTarga32(const fs::path& path, unsigned& width, unsigned& height)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Targa header fields: byte 1 is the colour-map type (must be none), byte 2 the image type (2,
    // uncompressed true-colour) and byte 16 the bits per pixel.
    if (file.size() < 18 || file[1] != 0 || file[2] != 2 || file[16] != 32)
        return {};
    // Width and height are little-endian 16-bit values at bytes 12 and 14.
    width = file[12] | (file[13] << 8);
    height = file[14] | (file[15] << 8);
    // Pixel data follows the 18-byte header and the image ID, whose length is byte 0.
    const size_t start = 18 + file[0];
    // A short file is refused; a 7x5 image needs 140 bytes of pixels after the start.
    if (file.size() < start + size_t(width) * height * 4)
        return {};
    // Bit 5 of the descriptor byte marks rows stored top first; otherwise rows are stored bottom
    // first and flipped here.
    const bool topFirst = (file[17] & 0x20) != 0;
    std::vector<unsigned char> rgba(size_t(width) * height * 4);
    for (unsigned row = 0; row < height; ++row) {
        const unsigned y = topFirst ? row : height - 1 - row;
        for (unsigned x = 0; x < width; ++x) {
            const unsigned char* bgra = &file[start + (size_t(row) * width + x) * 4];
            unsigned char* out = &rgba[(size_t(y) * width + x) * 4];
            // Targa stores each pixel as BGRA; it is swapped to RGBA here.
            out[0] = bgra[2];
            out[1] = bgra[1];
            out[2] = bgra[0];
            out[3] = bgra[3];
        }
    }
    return rgba;
}

float srgbOf(float c)
{
    // The sRGB encoding of a linear value: a straight line below 0.0031308 and a 1/2.4 power curve
    // above it.
    return c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

class ImageWrappers : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        // One folder per process id and test name, so that concurrent runs and different tests
        // never share files.
        dir = fs::temp_directory_path() / ("zolt-image-wrappers-" + std::to_string(::getpid()) + "-"
                                           + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removed first so leftovers from an earlier run cannot affect the test.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        fs::remove_all(dir);
        HostFixture::TearDown();
    }

    CZtUser_Image newImage(unsigned w, unsigned h, int type)
    {
        CZtUser_Image image;
        // A failed New is reported through the expectation, and the wrapper is returned as it
        // stands.
        EXPECT_EQ(images.New(image, w, h, type, 0), ZT_OK) << w << "x" << h << " type " << type;
        return image;
    }

    CZtUser_ImageService images;
    fs::path dir;
};

TEST_F(ImageWrappers, TargaFilesReadBackWithTheSamePixels)
{
    // Odd sizes and every pixel type; the file must hold the RGBA8 reading of the image.
    const struct {
        int type;
        unsigned w, h;
    } cases[] = {{RGBA8, 7, 5}, {RGB8, 3, 4}, {L8, 5, 1}, {RGBA32F, 4, 6}, {RGBA8, 1, 1}};
    // A fixed seed, so every run writes the same pixels.
    std::mt19937 random(7);
    for (const auto& c : cases) {
        CZtUser_Image image = newImage(c.w, c.h, c.type);
        CZtUser_ImageWrite write(image);
        ASSERT_TRUE(write.test());
        std::vector<unsigned char> line(c.w * bytesPer(c.type));
        for (unsigned y = 0; y < c.h; ++y) {
            if (c.type == RGBA32F) {
                // Floats range past both ends of 0 to 1, so the saver's clamping is exercised.
                std::uniform_real_distribution<float> f(-0.2f, 1.2f);
                std::vector<float> px(c.w * 4);
                for (float& v : px)
                    v = f(random);
                std::memcpy(line.data(), px.data(), line.size());
            } else {
                for (unsigned char& b : line)
                    b = static_cast<unsigned char>(random());
            }
            ASSERT_EQ(write.SetLine(y, c.type, line.data()), ZT_OK);
        }

        const fs::path path = dir / ("round-" + std::to_string(c.type) + "-" + std::to_string(c.w) + ".tga");
        ASSERT_EQ(images.Save(image, path.c_str(), "$Targa", nullptr), ZT_OK);

        unsigned w = 0, h = 0;
        std::vector<unsigned char> file = readTarga32(path, w, h);
        ASSERT_FALSE(file.empty()) << path;
        ASSERT_EQ(w, c.w);
        ASSERT_EQ(h, c.h);
        // The expected file row is the image's own RGBA8 reading of that row, so the saver must
        // convert exactly as GetLine does.
        std::vector<unsigned char> expected(c.w * 4);
        for (unsigned y = 0; y < c.h; ++y) {
            ASSERT_EQ(image.GetLine(y, RGBA8, expected.data()), ZT_OK);
            // Both sides are rows top first, since readTarga32 reorders bottom-first files.
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), file.begin() + y * c.w * 4))
                << "type " << c.type << " row " << y;
        }
    }
}

TEST_F(ImageWrappers, RGBA8ImagesKeepEveryByteThroughTheSaver)
{
    const unsigned w = 6, h = 3;
    CZtUser_Image image = newImage(w, h, RGBA8);
    CZtUser_ImageWrite write(image);
    std::vector<unsigned char> pixels(w * h * 4);
    // i * 37 + 11 wrapped to a byte makes neighbouring bytes differ, alpha included; byte 1 is 48
    // and byte 7 is 14.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>(i * 37 + 11);
    for (unsigned y = 0; y < h; ++y)
        ASSERT_EQ(write.SetLine(y, RGBA8, &pixels[y * w * 4]), ZT_OK);
    const fs::path path = dir / "exact.tga";
    ASSERT_EQ(images.Save(image, path.c_str(), "$Targa", nullptr), ZT_OK);
    unsigned rw = 0, rh = 0;
    // Every byte must come back unchanged, alpha included.
    EXPECT_EQ(readTarga32(path, rw, rh), pixels);
}

TEST_F(ImageWrappers, PixelConversionsThroughTheWrappers)
{
    // An image of one type, a pixel written in another, read back in a third.
    const struct {
        int imageType;
        int writeType;
        std::vector<unsigned char> written;
        int readType;
        std::vector<unsigned char> expected;
        // The rule is printed by SCOPED_TRACE when a case fails. Luminance is 255 times the
        // weights 0.2126, 0.7152 and 0.0722, rounded: 54, 182 and 18. Float to 8-bit scales by 255
        // and rounds, so 0.5 gives 127.5, hence 128, and 0.25 gives 63.75, hence 64.
        const char* rule;
    } cases[] = {
        {RGBA8, RGBA8, bytes8({10, 20, 30, 40}), RGBA32F, floats({10 / 255.f, 20 / 255.f, 30 / 255.f, 40 / 255.f}), "8-bit to float is v/255"},
        {RGB8, RGB8, bytes8({255, 0, 128}), RGBA8, bytes8({255, 0, 128, 255}), "missing alpha reads opaque"},
        {RGB8, RGB8, bytes8({255, 0, 51}), RGBA32F, floats({1.f, 0.f, 0.2f, 1.f}), "missing alpha reads 1.0"},
        {RGBA8, RGBA8, bytes8({10, 20, 30, 40}), RGB8, bytes8({10, 20, 30}), "alpha dropped"},
        {L8, L8, bytes8({77}), RGB8, bytes8({77, 77, 77}), "grey copied into R, G, B"},
        {L8, L8, bytes8({77}), RGBA8, bytes8({77, 77, 77, 255}), "grey, opaque"},
        {L8, L8, bytes8({51}), RGBA32F, floats({0.2f, 0.2f, 0.2f, 1.f}), "grey to float"},
        {RGBA8, RGBA8, bytes8({255, 0, 0, 9}), L8, bytes8({54}), "luminance of red 54.213"},
        {RGBA8, RGBA8, bytes8({0, 255, 0, 9}), L8, bytes8({182}), "luminance of green 182.376"},
        {RGB8, RGB8, bytes8({0, 0, 255}), L8, bytes8({18}), "luminance of blue 18.411"},
        {RGBA8, RGBA8, bytes8({100, 100, 100, 0}), L8, bytes8({100}), "grey stays grey"},
        {RGBA32F, RGBA32F, floats({0.5f, 0.25f, 1.f, 0.f}), RGBA8, bytes8({128, 64, 255, 0}), "halves round up"},
        {RGBA32F, RGBA32F, floats({-0.5f, 2.f, NAN, 0.5f}), RGBA8, bytes8({0, 255, 0, 128}), "clamped, NaN is 0"},
        {RGBA32F, RGBA32F, floats({2.f, -1.f, 0.25f, 3.f}), RGBA32F, floats({2.f, -1.f, 0.25f, 3.f}), "float kept unclamped"},
        {RGBA32F, RGBA32F, floats({1.f, 0.f, 0.f, 0.3f}), L8, bytes8({54}), "luminance from float"},
        {RGBA32F, RGBA32F, floats({2.f, 2.f, 2.f, 1.f}), L8, bytes8({255}), "luminance of clamped float"},
        {RGBA8, RGBA32F, floats({0.5f, 1.5f, -1.f, 1.f}), RGBA8, bytes8({128, 255, 0, 255}), "written float stored as 8-bit"},
        {L8, RGBA8, bytes8({0, 255, 0, 17}), L8, bytes8({182}), "written colour stored as luminance"},
        {RGB8, L8, bytes8({33}), RGBA8, bytes8({33, 33, 33, 255}), "written grey stored in R, G, B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        // Checks the table itself, since a case with the wrong byte count would write or read past
        // a buffer.
        ASSERT_EQ(c.written.size(), bytesPer(c.writeType));
        ASSERT_EQ(c.expected.size(), bytesPer(c.readType));
        // Three pixels; the last one carries the value so that offsets show.
        CZtUser_Image image = newImage(3, 2, c.imageType);
        // Format reports the type the image was made with.
        EXPECT_EQ(image.Format(), c.imageType);
        CZtUser_ImageWrite write(image);
        // Only pixel (2, 1), the last of the second row, is written.
        ASSERT_EQ(write.SetPixel(2, 1, c.writeType, c.written.data()), ZT_OK);

        std::vector<unsigned char> pixel(bytesPer(c.readType));
        // The same pixel is then read three ways: on its own, as the end of its line, and from a
        // duplicate converted to the read type.
        ASSERT_EQ(image.GetPixel(2, 1, c.readType, pixel.data()), ZT_OK);
        std::vector<unsigned char> line(3 * bytesPer(c.readType));
        ASSERT_EQ(image.GetLine(1, c.readType, line.data()), ZT_OK);
        CZtUser_Image copy;
        ASSERT_EQ(images.Duplicate(image, c.readType, copy), ZT_OK);
        EXPECT_EQ(copy.Format(), c.readType);
        EXPECT_EQ(copy.Width(), 3u);
        EXPECT_EQ(copy.Height(), 2u);
        std::vector<unsigned char> duplicated(bytesPer(c.readType));
        ASSERT_EQ(copy.GetPixel(2, 1, c.readType, duplicated.data()), ZT_OK);

        // The last pixel of the line; for RGBA8 that is bytes 8 to 11 of the 12.
        std::vector<unsigned char> lastOfLine(line.end() - static_cast<long>(pixel.size()), line.end());
        // Floats are compared within 1e-6 rather than exactly, so float rounding in the conversion
        // does not fail the case.
        if (c.readType == RGBA32F) {
            std::vector<float> want = asFloats(c.expected);
            for (const auto* got : {&pixel, &lastOfLine, &duplicated}) {
                std::vector<float> have = asFloats(*got);
                for (size_t i = 0; i < want.size(); ++i)
                    EXPECT_NEAR(have[i], want[i], 1e-6f) << "channel " << i;
            }
        } else {
            EXPECT_EQ(pixel, c.expected);
            EXPECT_EQ(lastOfLine, c.expected);
            EXPECT_EQ(duplicated, c.expected);
        }
        // The other pixels stay zero (read in the image's own type).
        std::vector<unsigned char> first(bytesPer(c.imageType), 0xEE);
        // The buffer is filled with 0xEE first, so zeros in it prove GetPixel wrote them.
        ASSERT_EQ(image.GetPixel(0, 1, c.imageType, first.data()), ZT_OK);
        EXPECT_EQ(first, std::vector<unsigned char>(first.size(), 0));
    }
}

TEST_F(ImageWrappers, DuplicatesAreNewImages)
{
    CZtUser_Image image = newImage(2, 2, RGBA8);
    CZtUser_Image copy;
    ASSERT_EQ(images.Duplicate(image, RGBA8, copy), ZT_OK);
    // A duplicate is a separate image, not the same one.
    ASSERT_NE(copy, image);
    const unsigned char white[4] = {255, 255, 255, 255};
    ASSERT_EQ(CZtUser_ImageWrite(copy).SetPixel(1, 1, RGBA8, white), ZT_OK);
    unsigned char original[4] = {9, 9, 9, 9};
    ASSERT_EQ(image.GetPixel(1, 1, RGBA8, original), ZT_OK);
    EXPECT_EQ(original[0], 0) << "writing the copy changed the original";

    // Copying the wrapper shares the image and adds one reference; clear gives it back.
    CZtUser_Image shared = image;
    EXPECT_EQ(shared, image);
    EXPECT_EQ(image.raw()->refCount(), 2u);
    shared.clear();
    EXPECT_EQ(image.raw()->refCount(), 1u);
}

TEST_F(ImageWrappers, NewRefusesUnknownTypesAndEmptySizes)
{
    CZtUser_Image kept = newImage(1, 1, RGB8);
    const struct {
        unsigned w, h;
        int type;
    } bad[] = {{4, 4, 0}, {4, 4, 2}, {4, 4, 5}, {4, 4, 8}, {4, 4, 16}, {4, 4, 13}, {4, 4, -1},
        {0, 4, RGBA8}, {4, 0, RGBA8}, {0, 0, L8}};
    for (const auto& b : bad) {
        // Each attempt starts from a wrapper holding a valid image, to show that a failed New
        // neither replaces nor clears it.
        CZtUser_Image image = kept;
        ZtResult rc = images.New(image, b.w, b.h, b.type, 0);
        EXPECT_TRUE(ZtFailed(rc)) << b.w << "x" << b.h << " type " << b.type;
        EXPECT_EQ(image, kept) << "a failed New leaves the image alone";
    }
    CZtUser_Image copy;
    // 7 is not a pixel type code; the failed Duplicate leaves copy empty.
    EXPECT_TRUE(ZtFailed(images.Duplicate(kept, 7, copy)));
    EXPECT_FALSE(copy.test());
    EXPECT_TRUE(ZtFailed(images.Duplicate(CZtUser_Image(), RGBA8, copy)));

    // Rows, pixels, types and buffers outside what the image has.
    CZtUser_Image image = newImage(4, 3, RGBA8);
    CZtUser_ImageWrite write(image);
    unsigned char px[16] = {};
    unsigned char line[64] = {};
    // Coordinates are zero-based, so row 3 of a 3-row image and x 4 of a 4-wide image are past the
    // end.
    EXPECT_TRUE(ZtFailed(image.GetLine(3, RGBA8, line)));
    EXPECT_TRUE(ZtFailed(image.GetPixel(4, 0, RGBA8, px)));
    EXPECT_TRUE(ZtFailed(image.GetPixel(0, 0, 5, px)));
    EXPECT_TRUE(ZtFailed(image.GetLine(0, RGBA8, nullptr)));
    EXPECT_TRUE(ZtFailed(write.SetLine(3, RGBA8, line)));
    EXPECT_TRUE(ZtFailed(write.SetPixel(0, 3, RGBA8, px)));
    // 2 is not a pixel type code.
    EXPECT_TRUE(ZtFailed(write.SetLine(0, 2, line)));
    EXPECT_TRUE(ZtFailed(CZtUser_ImageWrite().SetPixel(0, 0, RGBA8, px)));
    unsigned w = 1, h = 1;
    // An empty wrapper fails Size and reports 0 as its format.
    EXPECT_TRUE(ZtFailed(CZtUser_Image().Size(&w, &h)));
    EXPECT_EQ(CZtUser_Image().Format(), 0);
    ASSERT_EQ(image.Size(&w, &h), ZT_OK);
    EXPECT_EQ(w, 4u);
    EXPECT_EQ(h, 3u);
}

TEST_F(ImageWrappers, SaveFailuresAreReportedAndLeaveNoFile)
{
    CZtUser_Image image = newImage(3, 3, RGBA8);
    const fs::path blocker = dir / "plain-file";
    // A plain file, so that a path below it has a file as its parent.
    std::ofstream(blocker) << "x";
    const struct {
        std::string path;
        const char* saver;
        const char* why;
    } cases[] = {
        {(dir / "missing" / "a.tga").string(), "$Targa", "folder does not exist"},
        {dir.string(), "$Targa", "path is a folder"},
        {(blocker / "a.tga").string(), "$Targa", "parent is a file"},
        {"", "$Targa", "empty path"},
        {(dir / "b.tga").string(), "$Png", "unknown saver"},
        {(dir / "c.tga").string(), "", "empty saver"},
    };
    for (const auto& c : cases) {
        ZtResult rc = images.Save(image, c.path.c_str(), c.saver, nullptr);
        EXPECT_TRUE(ZtFailed(rc)) << c.why;
    }
    // These two cases had valid paths, so their absence shows the unknown and empty savers were
    // refused before any file was made.
    EXPECT_FALSE(fs::exists(dir / "b.tga"));
    EXPECT_FALSE(fs::exists(dir / "c.tga"));
    EXPECT_TRUE(ZtFailed(images.Save(CZtUser_Image(), (dir / "d.tga").c_str(), "$Targa", nullptr)));
    EXPECT_FALSE(fs::exists(dir / "d.tga"));
    EXPECT_TRUE(ZtFailed(images.Save(image, nullptr, "$Targa", nullptr)));
    // A good save after all the failures shows the image and folder still work.
    EXPECT_EQ(images.Save(image, (dir / "e.tga").c_str(), "$Targa", nullptr), ZT_OK);
    EXPECT_TRUE(fs::is_regular_file(dir / "e.tga"));
}

TEST_F(ImageWrappers, ColourMappingCountsPixelsUpToTheLastOfALine)
{
    CZtLoc_ColorMappingService service;
    CZtLoc_ColorMapping srgb;
    ASSERT_EQ(service.MakeColorMapping("vusk-default:sRGB", 0, srgb), ZT_OK);
    ASSERT_TRUE(srgb.test());

    // A float line read from an image, converted with count = width, written back.
    const unsigned w = 5;
    CZtUser_Image image = newImage(w, 2, RGBA32F);
    // The values cover both the straight-line part of the curve (red and blue near 0) and the
    // power part, with a different alpha per pixel.
    std::vector<float> linear(w * 4);
    for (unsigned x = 0; x < w; ++x) {
        linear[x * 4 + 0] = 0.001f + 0.2f * x;
        linear[x * 4 + 1] = 0.5f / (x + 1);
        linear[x * 4 + 2] = 0.002f * x;
        linear[x * 4 + 3] = 0.25f * x;
    }
    CZtUser_ImageWrite write(image);
    ASSERT_EQ(write.SetLine(1, RGBA32F, linear.data()), ZT_OK);

    // The buffer is followed by a guard pixel the conversion must not touch.
    std::vector<float> buffer(w * 4 + 4, 0.5f);
    ASSERT_EQ(image.GetLine(1, RGBA32F, buffer.data()), ZT_OK);
    // The count is in pixels of four floats each, so w converts the whole line and no more.
    ASSERT_EQ(srgb.FromLinearFast(buffer.data(), w), ZT_OK);
    for (unsigned x = 0; x < w; ++x) {
        for (unsigned c = 0; c < 3; ++c)
            EXPECT_NEAR(buffer[x * 4 + c], srgbOf(linear[x * 4 + c]), 1e-5f) << "pixel " << x << " channel " << c;
        // Alpha is left as it was; only the three colour channels are encoded.
        EXPECT_EQ(buffer[x * 4 + 3], linear[x * 4 + 3]) << "alpha of pixel " << x;
    }
    // The guard pixel after the line keeps its 0.5s: the conversion stopped at w pixels.
    for (unsigned i = w * 4; i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], 0.5f) << "guard float " << i;

    ASSERT_EQ(write.SetLine(1, RGBA32F, buffer.data()), ZT_OK);
    float last[4];
    ASSERT_EQ(image.GetPixel(w - 1, 1, RGBA32F, last), ZT_OK);
    EXPECT_NEAR(last[0], srgbOf(linear[(w - 1) * 4]), 1e-5f);
    // The written-back line reached the last pixel, which now differs from its linear value.
    EXPECT_NE(last[0], linear[(w - 1) * 4]) << "the last pixel was converted";

    // Copies share the mapping; unknown spaces and null buffers fail.
    CZtLoc_ColorMapping copy = srgb;
    // Copying the mapping wrapper shares the same mapping object.
    EXPECT_EQ(copy.raw(), srgb.raw());
    EXPECT_STREQ(copy.raw()->Name(), "vusk-default:sRGB");
    // A count of zero converts nothing and succeeds.
    EXPECT_EQ(srgb.FromLinearFast(buffer.data(), 0), ZT_OK);
    EXPECT_TRUE(ZtFailed(srgb.FromLinearFast(nullptr, 3)));
    CZtLoc_ColorMapping other = srgb;
    // A failed MakeColorMapping clears the wrapper even though it held a mapping before.
    EXPECT_EQ(service.MakeColorMapping("vusk-default:Rec709", 0, other), ZTRC_NOTFOUND);
    EXPECT_FALSE(other.test());
    EXPECT_TRUE(ZtFailed(service.MakeColorMapping(nullptr, 0, other)));
    // The cleared wrapper then refuses to convert.
    EXPECT_TRUE(ZtFailed(other.FromLinearFast(buffer.data(), 1)));
}

// A filter that hands out one image it holds (or none), optionally failing.
class HeldImageFilter : public zolt::RefObject, public IZtImageFilter, public IZtImageFilterMetrics {
public:
    ZtResult Generate(int width, int height, void* monitor, IZtImage** image) override
    {
        // Size and monitor are recorded before anything else, so a test sees them even when the
        // call throws or has no image.
        asked = {width, height};
        lastMonitor = monitor;
        if (throwCode)
            throw throwCode;
        if (!held.test())
            return 1;
        *image = held.get();
        return ZT_OK;
    }
    ZtResult Generate(st_ZTtImageMetrics* metrics) override
    {
        if (throwCode)
            throw throwCode;
        // Reports the held image's size and type, or 1024 by 1024 RGBA8 when it holds none.
        metrics->maxWidth = held.test() ? static_cast<int>(held.Width()) : 1024;
        metrics->maxHeight = held.test() ? static_cast<int>(held.Height()) : 1024;
        metrics->pixelType = held.test() ? held.Format() : RGBA8;
        return ZT_OK;
    }

    CZtUser_Image held;
    std::pair<int, int> asked{0, 0};
    void* lastMonitor = nullptr;
    // When nonzero, both Generate methods throw it as an unsigned.
    unsigned throwCode = 0;
};

TEST_F(ImageWrappers, FiltersFromAClipChannelHandOutCountedImages)
{
    CZtUser_Item clip = make("ParvexOutput");
    auto filter = zolt::makeRef<HeldImageFilter>();
    filter->held = newImage(16, 8, RGB8);
    const int stack = clip.ChannelIndex("imageStack");
    ASSERT_GE(stack, 0);
    // The filter is stored as an object value in the clip's "imageStack" channel, edit layer, time
    // 0, and fetched back through the SDK read wrapper below.
    ASSERT_EQ(scene->writeChannel(*clip.raw(), stack, "edit", 0.0, zolt::Value::object(filter)), ZT_OK);

    CZtUser_ChannelRead read;
    ASSERT_TRUE(read.from(clip, 0.0));
    zolt::Ref<zolt::RefObject> object;
    ASSERT_EQ(read.ValueObj(clip, static_cast<unsigned>(stack), object), ZT_OK);
    CZtUser_ImageFilter imageFilter;
    ASSERT_TRUE(imageFilter.set(object));
    CZtUser_ImageFilterMetrics metrics(imageFilter);
    ASSERT_TRUE(metrics.test());

    int w = 0, h = 0;
    ASSERT_TRUE(metrics.Generate(w, h));
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 8);
    // The reference count before any Generate, to check that none leak.
    const unsigned heldRefs = filter->held.raw()->refCount();
    {
        CZtUser_Image out;
        int monitor = 0;
        EXPECT_EQ(imageFilter.Generate(256, 256, &monitor, out), ZT_OK);
        EXPECT_EQ(filter->asked, std::make_pair(256, 256));
        EXPECT_EQ(filter->lastMonitor, &monitor);
        ASSERT_TRUE(out.test());
        EXPECT_EQ(out, filter->held);
        EXPECT_EQ(out.Width(), 16u);
        EXPECT_EQ(filter->held.raw()->refCount(), heldRefs + 1) << "one reference, taken over by the wrapper";
        CZtUser_Image again = out;
        EXPECT_EQ(imageFilter.Generate(1, 1, nullptr, again), ZT_OK);
        // out still holds its reference, so handing the image to again as well adds a second.
        EXPECT_EQ(filter->held.raw()->refCount(), heldRefs + 2);
    }
    // Leaving the scope dropped both out and again.
    EXPECT_EQ(filter->held.raw()->refCount(), heldRefs) << "no reference leaked";

    // No image: the filter's own code, the wrapper's image cleared.
    filter->held.clear();
    CZtUser_Image out = newImage(1, 1, L8);
    // The filter's own code 1 comes back, and out loses the image it held.
    EXPECT_EQ(imageFilter.Generate(64, 64, nullptr, out), 1u);
    EXPECT_FALSE(out.test());
    ASSERT_TRUE(metrics.Generate(w, h));
    // With no image held the metrics fall back to 1024.
    EXPECT_EQ(w, 1024);

    // A thrown code becomes the result.
    filter->throwCode = ZTRC_ABORT;
    EXPECT_EQ(imageFilter.Generate(64, 64, nullptr, out), ZTRC_ABORT);
    st_ZTtImageMetrics record;
    EXPECT_EQ(metrics.Generate(&record), ZTRC_ABORT);
    w = h = -7;
    // A failing metrics call leaves w and h at their -7 sentinel.
    EXPECT_FALSE(metrics.Generate(w, h));
    EXPECT_EQ(w, -7);

    // Objects that are not filters are refused.
    CZtUser_ImageFilter notAFilter;
    // The clip item is a reference-counted object but offers no filter interface.
    EXPECT_FALSE(notAFilter.set(zolt::Ref<zolt::RefObject>(clip.raw())));
    EXPECT_TRUE(ZtFailed(notAFilter.Generate(1, 1, nullptr, out)));
    CZtUser_ImageFilterMetrics noMetrics;
    EXPECT_FALSE(noMetrics.set(clip.raw()));
    EXPECT_FALSE(noMetrics.Generate(w, h));
}

// A plug-in's filter as the server layer holds it: a plain object with its interfaces
// bound by GUID in a server object.
struct PlainFilter {
    CZtUser_Image image;
};

class PlainFilterBinding : public IZtImageFilter {
public:
    // Keeps a reference to the plain filter and does not own it.
    explicit PlainFilterBinding(PlainFilter& f) : f_(f) {}
    // Size and monitor are ignored; it always hands out the plain filter's image.
    ZtResult Generate(int, int, void*, IZtImage** image) override
    {
        *image = f_.image.get();
        return ZT_OK;
    }

private:
    PlainFilter& f_;
};

class PlainMetricsBinding : public IZtImageFilterMetrics {
public:
    explicit PlainMetricsBinding(PlainFilter& f) : f_(f) {}
    ZtResult Generate(st_ZTtImageMetrics* metrics) override
    {
        metrics->maxWidth = static_cast<int>(f_.image.Width());
        metrics->maxHeight = static_cast<int>(f_.image.Height());
        return ZT_OK;
    }

private:
    PlainFilter& f_;
};

TEST_F(ImageWrappers, ServerObjectsOfferTheFilterByGUID)
{
    // The plain filter is given to the server object, whose deleter frees it and sets destroyed.
    auto* plain = new PlainFilter{newImage(5, 3, L8)};
    bool destroyed = false;
    zolt::Ref<zt::ServerObject> server(new zt::ServerObject(
        plain, [&destroyed](void* p) { delete static_cast<PlainFilter*>(p); destroyed = true; }, nullptr));
    server->AddInterface(IZtImageFilter::GUID, IZtImageFilter::NAME, std::make_unique<PlainFilterBinding>(*plain));

    CZtUser_ImageFilter filter;
    ASSERT_TRUE(filter.set(server.get()));
    CZtUser_ImageFilterMetrics metrics;
    // Only the filter interface is bound so far, so the metrics wrapper cannot be taken from it.
    EXPECT_FALSE(metrics.set(filter)) << "the metrics interface is not offered yet";
    server->AddInterface(IZtImageFilterMetrics::GUID, IZtImageFilterMetrics::NAME,
        std::make_unique<PlainMetricsBinding>(*plain));
    ASSERT_TRUE(metrics.set(filter));

    int w = 0, h = 0;
    ASSERT_TRUE(metrics.Generate(w, h));
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    CZtUser_Image out;
    ASSERT_EQ(filter.Generate(w, h, nullptr, out), ZT_OK);
    EXPECT_EQ(out, plain->image);
    const unsigned refs = out.raw()->refCount();
    out.clear();
    // Clearing out gave back the one reference it held.
    EXPECT_EQ(plain->image.raw()->refCount(), refs - 1);

    // The wrappers keep the server object alive, and let it go.
    server.reset();
    EXPECT_FALSE(destroyed);
    filter.clear();
    EXPECT_FALSE(destroyed);
    metrics.clear();
    EXPECT_TRUE(destroyed);
}

} // namespace
