// File reading, path and identifier texts, formatting and refresh values.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "ParvexHelpers.h"
#include "ScratchFolder.h"
#include "SocketFile.h"

namespace {

// Binary mode keeps the zero byte and the "\r\n" bytes of the test data exactly as given, and the
// stream is closed when the function returns, so each file is complete before a reader opens it.
void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The name is whatever follows the last separator: "/a/b/" ends in a slash and so gives "", and a
// Windows path gives "wood.pvxar" because backslashes count as separators too.
TEST(Utilities, Basename)
{
    const struct {
        std::string path;
        std::string name;
    } cases[] = {
        {"/a/b/m.pvxar", "m.pvxar"},
        {"m.pvxar", "m.pvxar"},
        {"/a/b/", ""},
        {"", ""},
        {"/m.pvxar", "m.pvxar"},
        {"C:\\materials\\wood.pvxar", "wood.pvxar"},
        {"/a\\b/c/m.pvxar", "b/c/m.pvxar"}, // a backslash anywhere wins over later slashes
        {"dir/with space/m.pvxar", "m.pvxar"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(basename(c.path), c.name) << c.path;
}

// The cases remove only '-' and ','; '$', spaces, dots and underscores stay. For example,
// "$output-size,x" loses one dash and one comma and becomes "$outputsizex", and "--,," leaves
// nothing.
TEST(Utilities, StripTweakName)
{
    const struct {
        std::string identifier;
        std::string name;
    } cases[] = {
        {"-a,b-c", "abc"},
        {"roughness", "roughness"},
        {"$randomseed", "$randomseed"},
        {"$output-size,x", "$outputsizex"},
        {"--,,", ""},
        {"", ""},
        {"a b.c_d", "a b.c_d"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stripTweakName(c.identifier), c.name) << c.identifier;
}

TEST(Utilities, FileReadersGiveWholeRegularFilesOrNothing)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    // The length 8 is given explicitly because the literal holds a zero byte; built from the
    // literal alone, the string would stop after "PVX".
    std::string binary("PVX\0\x01\xff\n\r", 8);
    std::string big(1 << 20, 'x');
    // A zero byte deep inside a 1 MiB file fails any reader that stops at the first zero or reads
    // only one fixed-size block.
    big[12345] = '\0';
    writeFile(folder.file("binary"), binary);
    writeFile(folder.file("big"), big);
    writeFile(folder.file("empty"), "");
    std::filesystem::create_directory(folder.file("folder"));
    // Opening a named pipe for reading blocks until a writer appears, so the reader has to refuse
    // it by its file type before opening it.
    ASSERT_EQ(::mkfifo(folder.file("fifo").c_str(), 0600), 0);
    ASSERT_TRUE(makeSocketFile(folder.path().string(), "socket"));

    // The /proc/self/status case shows that the reader goes by the recorded size: that file
    // reports size 0 yet has content, and it must still come back empty with the empty-file
    // reason.
    const struct {
        std::string name;
        std::string path;
        std::string content;
        std::string reason; // why nothing was read; "" when the content was
    } cases[] = {
        {"binary file", folder.file("binary"), binary, ""},
        {"large file", folder.file("big"), big, ""},
        {"empty file", folder.file("empty"), "", "the file is empty"},
        {"missing file", folder.file("missing"), "", std::strerror(ENOENT)},
        {"directory", folder.file("folder"), "", std::strerror(EISDIR)},
        {"fifo (not a regular file; reading would block)", folder.file("fifo"), "", "it is not a regular file"},
        {"socket (not a regular file; no open takes it)", folder.file("socket"), "", "it is not a regular file"},
        {"file whose recorded size is 0 but which has content", "/proc/self/status", "", "the file is empty"},
        {"empty path", "", "", std::strerror(ENOENT)},
    };
    for (const auto& c : cases) {
        std::string reason;
        std::vector<std::uint8_t> bytes = loadFile(c.path, reason);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.content) << c.name;
        EXPECT_EQ(bytes.size(), c.content.size()) << c.name << ": no terminating zero";
        // A reason is compared only for failing cases; successful reads leave the reason
        // unchecked.
        if (!c.reason.empty()) {
            EXPECT_EQ(reason, c.reason) << c.name;
        }
        // The archive reader is the same reader, with or without the reason.
        bytes = readPvxarDataFromFile(c.path);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.content) << c.name << ": archive reader";
        std::string archiveReason;
        bytes = readPvxarDataFromFile(c.path, archiveReason);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.content) << c.name << ": archive reader";
        // Both overloads of the archive reader must return the same bytes, and the one with a
        // reason must report exactly what loadFile reported.
        EXPECT_EQ(archiveReason, reason) << c.name << ": archive reader";
    }
}

TEST(Utilities, FormatterBuildsTextsOfAnyLength)
{
    EXPECT_EQ(formatter("%s/%s.tga", "/out", "BaseColor"), "/out/BaseColor.tga");
    EXPECT_EQ(formatter("%d>%u>%s", -3, 7u, "id"), "-3>7>id");
    EXPECT_EQ(formatter("100%%"), "100%");
    EXPECT_EQ(formatter("%s", ""), "");
    // The tie 0.25 comes out as "0.2", which is the same rounding that printf itself gives for
    // "%.1f".
    EXPECT_EQ(formatter("%.1f", 0.25), "0.2");

    // Right at and past the sizes a fixed buffer would cut.
    for (size_t length : {2047u, 2048u, 2049u, 4095u, 4096u, 4097u, 70000u}) {
        std::string text(length, 'a');
        text[length - 1] = 'z';
        std::string out = formatter("<%s>", text.c_str());
        ASSERT_EQ(out.size(), length + 2) << length;
        EXPECT_EQ(out, "<" + text + ">") << length;
    }
}

TEST(Utilities, RandIntFollowsTheStandardGenerator)
{
    // Seeding with the same value before both runs makes randInt's sequence directly comparable
    // with std::rand's.
    std::srand(1234);
    std::vector<int> expected;
    for (int i = 0; i < 8; ++i)
        expected.push_back(std::rand());
    std::srand(1234);
    for (int value : expected) {
        int got = randInt();
        EXPECT_EQ(got, value);
        EXPECT_GE(got, 0);
        EXPECT_LE(got, RAND_MAX);
    }
}

TEST(Utilities, VideoMemoryIsTheLargestAdapterOrZero)
{
    ScratchFolder folder;
    // With no card folders, nothing is found and the result is 0.
    EXPECT_EQ(getVRAMAmountIn(folder.path().string()), 0u);
    const struct {
        int card;
        const char* bytes;
    } adapters[] = {{0, "268435456\n"}, {3, "8589934592\n"}, {15, "4294967296"}, {16, "99999999999"}, {1, "junk"}};
    for (const auto& a : adapters) {
        std::filesystem::path device = folder.path() / ("card" + std::to_string(a.card)) / "device";
        std::filesystem::create_directories(device);
        writeFile((device / "mem_info_vram_total").string(), a.bytes);
    }
    // card16 lies beyond the 16 adapters looked at.
    EXPECT_EQ(getVRAMAmountIn(folder.path().string()), 8589934592u);
}

} // namespace
