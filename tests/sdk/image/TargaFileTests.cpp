/*
 * Tests the Targa saver and reader: round trips through ImageSaver and TargaFile::Load, the exact
 * header and byte order of a saved file, refusals of bad paths and of anything but a regular file,
 * failed writes that keep the earlier file, and the decoder's reason for each malformed input.
 * Each fixture test works in a fresh temporary folder made in SetUp and removed in TearDown, so
 * counting the folder's entries shows whether a save left anything beside its target. Images are
 * compared through Rgba8Pixels, which reads every row as RGBA8, so images of any pixel type
 * compare byte for byte. The stop test runs in a child process, since after
 * RemoveFilesBeingWritten later saves are refused.
 */
#include "image/FilesBeingWritten.h"
#include "image/ImageSaver.h"
#include "image/TargaFile.h"

#include "FileSizeLimit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using zolt::host::Image;
using zolt::host::ImageSaver;
using zolt::host::PixelType;
using zolt::host::TargaFile;

namespace {

class TargaFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "sdk_image_tga_XXXXXX").string();
        // mkdtemp rewrites the trailing XXXXXX in place in pattern's buffer, so after it succeeds
        // pattern names the folder it created; if it fails, the test body is skipped.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        mDir = pattern;
    }
    void TearDown() override
    {
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(mDir, ignored);
    }

    std::string PathOf(const std::string& name) const { return (mDir / name).string(); }

    fs::path mDir;
};

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector.
std::vector<unsigned char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Binary mode, so bytes are written unchanged; an existing file is truncated first.
void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Asks for each row as RGBA8 and places row y at offset y × width × 4, with the size computed in
// std::size_t before multiplying. A failed row conversion is recorded but does not stop the test.
std::vector<unsigned char> Rgba8Pixels(const Image& image)
{
    std::vector<unsigned char> pixels(static_cast<std::size_t>(image.Width()) * image.Height() * 4);
    for (unsigned y = 0; y < image.Height(); ++y) {
        EXPECT_TRUE(image.GetLine(y, PixelType::RGBA8, pixels.data() + static_cast<std::size_t>(y) * image.Width() * 4));
    }
    return pixels;
}

// Fills every pixel with values that differ by position and channel, alpha included.
std::shared_ptr<Image> MakePatterned(unsigned width, unsigned height, PixelType type)
{
    auto image = Image::New(width, height, type);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            // Each value wraps modulo 256 through the cast: for x = 1, y = 2 the pixel is {31,
            // 113, 51, 147}, the last being 13 × 31 = 403 − 256.
            const unsigned char rgba[4] = {static_cast<unsigned char>(x * 29 + y),
                                           static_cast<unsigned char>(y * 53 + 7),
                                           static_cast<unsigned char>((x + y) * 17),
                                           static_cast<unsigned char>((x * 3 + y * 5) * 31)};
            image->SetPixel(x, y, PixelType::RGBA8, rgba);
        }
    }
    return image;
}

}  // namespace

// Each row saves a patterned image, loads it back and compares both as RGBA8, so non-RGBA8 types
// are checked after the same conversion on both sides.
TEST_F(TargaFileTest, SavedFilesReadBackWithTheSamePixels)
{
    struct Row {
        unsigned width;
        unsigned height;
        PixelType type;
    };
    const Row rows[] = {
        {1, 1, PixelType::RGBA8}, {3, 2, PixelType::RGBA8},  {2, 5, PixelType::RGBA8},
        {17, 1, PixelType::RGBA8}, {1, 9, PixelType::RGBA32F}, {6, 4, PixelType::RGB8},
        {5, 3, PixelType::L8},     {64, 33, PixelType::RGBA32F},
        // Written in several blocks of rows, the last one partly filled.
        {700, 401, PixelType::RGBA8}, {65535, 5, PixelType::L8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height) + " type " +
                     std::to_string(static_cast<int>(row.type)));
        auto image = MakePatterned(row.width, row.height, row.type);
        ASSERT_NE(image, nullptr);
        const std::string path = PathOf("round.tga");
        // The saver is named with its "$" prefix; FailedSavesReportFailure shows that "Targa"
        // alone is refused.
        ASSERT_TRUE(ImageSaver::Save(*image, path, "$Targa"));
        auto loaded = TargaFile::Load(path);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->Width(), row.width);
        EXPECT_EQ(loaded->Height(), row.height);
        EXPECT_EQ(Rgba8Pixels(*loaded), Rgba8Pixels(*image));
    }
}

// The header is that of an uncompressed 32-bit true-colour file with 8 alpha bits
// and top-left origin (descriptor 0x28), so readers that ignore the origin bit show it
// upright; the first stored pixel is the image's top-left one, the last its
// bottom-right one, in B, G, R, A order. Saving over a longer file leaves exactly the
// new file, with the old file's permissions.
TEST_F(TargaFileTest, HeaderAndPixelOrder)
{
    const std::string path = PathOf("header.tga");
    WriteBytes(path, std::vector<unsigned char>(10000, 0xEE));
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    auto image = Image::New(300, 2, PixelType::RGBA8);
    ASSERT_NE(image, nullptr);
    const unsigned char topLeft[4] = {10, 20, 30, 40};
    const unsigned char bottomLeft[4] = {1, 2, 3, 4};
    const unsigned char bottomRight[4] = {50, 60, 70, 80};
    image->SetPixel(0, 0, PixelType::RGBA8, topLeft);
    image->SetPixel(0, 1, PixelType::RGBA8, bottomLeft);
    image->SetPixel(299, 1, PixelType::RGBA8, bottomRight);
    ASSERT_TRUE(TargaFile::Save(*image, path));

    const std::vector<unsigned char> bytes = ReadBytes(path);
    // An 18-byte header plus 4 bytes for each of 600 pixels gives 2418 bytes, far shorter than the
    // 10000-byte file it replaces, so any leftover tail would show in the size.
    ASSERT_EQ(bytes.size(), 18u + 300u * 2u * 4u);
    const std::vector<unsigned char> header(bytes.begin(), bytes.begin() + 18);
    // Width 300 is 0x012C, stored low byte first as 0x2C, 0x01; height 2 is stored as 2, 0.
    EXPECT_EQ(header, (std::vector<unsigned char>{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x2C, 0x01, 2, 0, 32, 0x28}));
    // The top-left pixel R, G, B, A = {10, 20, 30, 40} is stored as {30, 20, 10, 40}.
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 18, bytes.begin() + 22),
              (std::vector<unsigned char>{30, 20, 10, 40}));
    // The second row starts after one row of 300 × 4 = 1200 bytes, at offset 1218; finding the
    // bottom-left pixel there shows the rows run top to bottom.
    const std::size_t secondRow = 18 + 300 * 4;
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + secondRow, bytes.begin() + secondRow + 4),
              (std::vector<unsigned char>{3, 2, 1, 4}));
    EXPECT_EQ(std::vector<unsigned char>(bytes.end() - 4, bytes.end()), (std::vector<unsigned char>{70, 60, 50, 80}));
    // Masking with perms::all drops any bits that are not permissions; the new file keeps the old
    // file's owner read and write plus group read.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(std::distance(fs::directory_iterator(mDir), fs::directory_iterator()), 1) << "no file beside it";
}

TEST_F(TargaFileTest, FailedSavesReportFailure)
{
    auto image = MakePatterned(2, 2, PixelType::RGBA8);
    fs::create_directory(mDir / "folder");
    struct Row {
        const char* what;
        std::string path;
        std::string saver;
    };
    const Row rows[] = {
        {"missing folder", PathOf("absent/out.tga"), "$Targa"},
        {"path is a folder", PathOf("folder"), "$Targa"},
        {"empty path", "", "$Targa"},
        {"unknown saver", PathOf("other.tga"), "$PNG"},
        {"saver name without its prefix", PathOf("plain.tga"), "Targa"},
    };
    for (const Row& row : rows) {
        // Every row must fail; the two saver-name rows must also create no file, which the checks
        // after the loop confirm.
        EXPECT_FALSE(ImageSaver::Save(*image, row.path, row.saver)) << row.what;
    }
    EXPECT_FALSE(fs::exists(PathOf("other.tga")));
    EXPECT_FALSE(fs::exists(PathOf("plain.tga")));
    // The folder given as a save path is left in place.
    EXPECT_TRUE(fs::is_directory(mDir / "folder"));
}

// Anything at the path but a regular file is refused without being opened (a fifo
// would block an open for writing) and stays as it was; the reason is in errno.
TEST_F(TargaFileTest, OnlyARegularFileIsReplaced)
{
    auto image = MakePatterned(64, 64, PixelType::RGBA8);
    ASSERT_EQ(::mkfifo(PathOf("fifo.tga").c_str(), 0600), 0);
    fs::create_directory(PathOf("folder.tga"));
    WriteBytes(PathOf("kept.tga"), {1, 2, 3});
    fs::create_symlink(PathOf("kept.tga"), PathOf("link.tga"));
    struct Row {
        std::string path;
        int error;
    };
    // A fifo, a symlink (even one to a regular file) and the device files each give EEXIST; a
    // folder gives EISDIR.
    const Row rows[] = {
        {PathOf("fifo.tga"), EEXIST},
        {PathOf("folder.tga"), EISDIR},
        {PathOf("link.tga"), EEXIST},
        {"/dev/full", EEXIST},
        {"/dev/null", EEXIST},
    };
    for (const Row& row : rows) {
        errno = 0;
        EXPECT_FALSE(TargaFile::Save(*image, row.path)) << row.path;
        EXPECT_EQ(errno, row.error) << row.path;
    }
    EXPECT_EQ(fs::status(PathOf("fifo.tga")).type(), fs::file_type::fifo);
    EXPECT_TRUE(fs::is_directory(PathOf("folder.tga")));
    EXPECT_TRUE(fs::is_symlink(PathOf("link.tga")));
    EXPECT_EQ(ReadBytes(PathOf("kept.tga")), (std::vector<unsigned char>{1, 2, 3}));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    // The four entries are the fifo, the folder, kept.tga and the link: no temporary file is left
    // behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(mDir), fs::directory_iterator()), 4) << "nothing left beside";
}

// A write that fails part way (the file size limit stands in for a full disk) leaves
// the earlier file whole and no temporary file beside it; errno has the reason.
TEST_F(TargaFileTest, AFailedWriteKeepsTheEarlierFile)
{
    const std::string path = PathOf("kept.tga");
    auto small = MakePatterned(2, 2, PixelType::RGBA8);
    ASSERT_TRUE(TargaFile::Save(*small, path));
    const std::vector<unsigned char> before = ReadBytes(path);

    auto large = MakePatterned(256, 256, PixelType::RGBA8);
    int error = 0;
    {
        // 18 + 256 × 256 × 4 = 262162 bytes cannot fit under 4096, while the earlier 2 × 2 save
        // took only 34 bytes.
        FileSizeLimit limit(4096);
        errno = 0;
        EXPECT_FALSE(TargaFile::Save(*large, path));
        // errno is copied inside the block, before the limit object is destroyed, so nothing its
        // destructor does can change the value checked.
        error = errno;
    }
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(mDir), fs::directory_iterator()), 1) << "no file beside it";
    ASSERT_TRUE(TargaFile::Save(*large, path)) << "without the limit the same save succeeds";
    EXPECT_EQ(ReadBytes(path).size(), 18u + 256u * 256u * 4u);
}

TEST_F(TargaFileTest, TooWideImageIsRefused)
{
    // 65536 is one more than the widest image the round trip saves; the header holds the width in
    // two bytes.
    auto image = Image::New(65536, 1, PixelType::L8);
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(TargaFile::Save(*image, PathOf("wide.tga")));
    EXPECT_FALSE(fs::exists(PathOf("wide.tga")));
}

// Files written by hand: 24 bits bottom-up and 32 bits top-down with an image id.
TEST(TargaDecode, ReadsBothOriginsAndDepths)
{
    // Width and height are 2, 24 bits, descriptor 0: the rows are stored bottom row first, each
    // pixel as B, G, R.
    const std::vector<unsigned char> bottomUp24 = {
        0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0,
        1, 2, 3, 4, 5, 6,        // bottom row: (0,1), (1,1) as B, G, R
        7, 8, 9, 10, 11, 12};    // top row
    // Byte 0 = 3 is the length of the image id, so 'a', 'b', 'c' are skipped before the pixels;
    // descriptor 0x28 stores the top row first, each pixel as B, G, R, A.
    const std::vector<unsigned char> topDown32 = {
        3, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 0x28, 'a', 'b', 'c',
        7, 8, 9, 100, 10, 11, 12, 101,  // top row
        1, 2, 3, 102, 4, 5, 6, 103};    // bottom row
    // The top row comes first: stored 7, 8, 9 becomes R, G, B = 9, 8, 7, and a 24-bit file gives
    // alpha 255.
    const std::vector<unsigned char> expected = {9, 8, 7, 255, 12, 11, 10, 255, 3, 2, 1, 255, 6, 5, 4, 255};

    auto first = TargaFile::Decode(bottomUp24.data(), bottomUp24.size());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Rgba8Pixels(*first), expected);

    auto second = TargaFile::Decode(topDown32.data(), topDown32.size());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Rgba8Pixels(*second), (std::vector<unsigned char>{9, 8, 7, 100, 12, 11, 10, 101, 3, 2, 1, 102, 6, 5, 4, 103}));
}

// Each kind of file the reader refuses gives its own reason.
TEST(TargaDecode, MalformedFilesAreRefusedWithTheirReason)
{
    // A 1 × 1, 32-bit file of 22 bytes: the 18-byte header, then one pixel.
    const std::vector<unsigned char> good = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 8, 1, 2, 3, 4};
    std::string reason = "untouched";
    ASSERT_NE(TargaFile::Decode(good.data(), good.size(), &reason), nullptr);
    // A successful decode leaves the reason string as it was.
    EXPECT_EQ(reason, "untouched");

    struct Row {
        const char* what;
        int at;  // byte to change, or -1
        unsigned char value;
        std::size_t keep;  // bytes kept from the (changed) file
        const char* reason;
    };
    // Example: setting byte 0 to 4 announces a 4-byte image id, so the file needs 18 + 4 + 4 = 26
    // bytes but only 22 are kept.
    const Row rows[] = {
        {"header cut short", -1, 0, 17, "it is truncated: 17 bytes, shorter than the 18-byte header"},
        {"no bytes", -1, 0, 0, "it is truncated: 0 bytes, shorter than the 18-byte header"},
        {"pixel data cut short", -1, 0, 21, "it is truncated: 21 bytes, where its header asks for 22"},
        {"image id runs past the end", 0, 4, 22, "it is truncated: 22 bytes, where its header asks for 26"},
        {"colour map present", 1, 1, 22, "it has a colour map (colour map type 1)"},
        {"no image", 2, 0, 22, "it holds no image (image type 0)"},
        {"colour-mapped image type", 2, 1, 22, "it is colour-mapped (image type 1)"},
        {"grey image type", 2, 3, 22, "it is grey (image type 3)"},
        {"run-length colour-mapped", 2, 9, 22, "it is run-length compressed (image type 9)"},
        {"run-length true-colour", 2, 10, 22, "it is run-length compressed (image type 10)"},
        {"run-length grey", 2, 11, 22, "it is run-length compressed (image type 11)"},
        {"unknown image type", 2, 32, 22, "it has an image type no Targa file has (image type 32)"},
        {"15 bits a pixel", 16, 15, 22, "it has 15 bits a pixel, not 24 or 32"},
        {"16 bits a pixel", 16, 16, 22, "it has 16 bits a pixel, not 24 or 32"},
        {"8 bits a pixel", 16, 8, 22, "it has 8 bits a pixel, not 24 or 32"},
        {"zero width", 12, 0, 22, "it has no pixels (0 x 1)"},
        {"zero height", 14, 0, 22, "it has no pixels (1 x 0)"},
        {"right-to-left pixels", 17, 0x18, 22, "its rows are stored right to left"},
    };
    for (const Row& row : rows) {
        std::vector<unsigned char> bad = good;
        if (row.at >= 0) {
            bad[static_cast<std::size_t>(row.at)] = row.value;
        }
        // Truncation comes after the change, so edits to bytes 16 and 17 still apply; keep = 0
        // leaves an empty buffer.
        bad.resize(row.keep);
        // Each bad file is decoded both without and with a reason pointer; both calls must refuse.
        EXPECT_EQ(TargaFile::Decode(bad.data(), bad.size()), nullptr) << row.what;
        // Cleared first, so a reason left from an earlier row cannot pass the check.
        reason.clear();
        EXPECT_EQ(TargaFile::Decode(bad.data(), bad.size(), &reason), nullptr) << row.what;
        EXPECT_EQ(reason, row.reason) << row.what;
    }
    // Null data of length zero is refused rather than read.
    EXPECT_EQ(TargaFile::Decode(nullptr, 0), nullptr);
}

TEST_F(TargaFileTest, MissingFileLoadsNothing)
{
    EXPECT_EQ(TargaFile::Load(PathOf("never-written.tga")), nullptr);
    std::string reason;
    EXPECT_EQ(TargaFile::Load(PathOf("never-written.tga"), &reason), nullptr);
    // The reason for a missing file is the system's text for ENOENT.
    EXPECT_EQ(reason, std::strerror(ENOENT));
}

// A host stopped by a signal removes the file a save is half-way through and keeps the
// files saved whole; a save after the stop fails and leaves nothing. In a child process,
// since the stop holds for the rest of the process.
TEST_F(TargaFileTest, AStopRemovesHalfWrittenFilesAndRefusesNewOnes)
{
    const auto image = MakePatterned(3, 2, PixelType::RGBA8);
    EXPECT_EXIT(
        {
            const bool saved = TargaFile::Save(*image, PathOf("whole.tga"));
            const int fd = zolt::host::CreateFileBeingWritten(PathOf("half.tga.abcdef"), 0600);
            const bool half = fd >= 0 && ::write(fd, "TGA", 3) == 3 && fs::exists(PathOf("half.tga.abcdef"));
            zolt::host::RemoveFilesBeingWritten();
            const bool removed = !fs::exists(PathOf("half.tga.abcdef")) && fs::exists(PathOf("whole.tga"));
            errno = 0;
            const bool refused = !TargaFile::Save(*image, PathOf("late.tga")) && errno == ECANCELED &&
                                 zolt::host::CreateFileBeingWritten(PathOf("other"), 0600) < 0;
            const bool nothingNew = std::distance(fs::directory_iterator(mDir), fs::directory_iterator()) == 1;
            std::_Exit(saved && half && removed && refused && nothingNew ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
    // The parent sees the file the child saved whole: the header plus 3 × 2 × 4 = 24 bytes of
    // pixels.
    EXPECT_EQ(ReadBytes(PathOf("whole.tga")).size(), TargaFile::HeaderSize + 3 * 2 * 4);
}
