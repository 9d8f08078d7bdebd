// Replacing a file through a new one written beside it: the new file's mode from its
// creation on, a file system that refuses a change of mode, failed writes and a stop
// half-way through a save.

#include "image/FilesBeingWritten.h"
#include "image/Image.h"
#include "image/ReplaceFile.h"
#include "image/TargaFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "FileModes.h"
#include "OpenDescriptors.h"

namespace fs = std::filesystem;
using zolt::host::Image;
using zolt::host::PixelType;
using zolt::host::ReplaceFileWith;
using zolt::host::TargaFile;

namespace {

std::string TextOf(const std::string& path)
{
    std::stringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

// Under the usual umask 022, so that a new file made at 0666 less the umask would be
// readable by everyone.
class ReplaceFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "sdk_image_replace_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        mDir = pattern;
        mUmask = ::umask(022);
        calls = ModeCalls{};
        zolt::host::SetModeSetterForTests(&recordingModeSetter);
    }
    void TearDown() override
    {
        zolt::host::SetModeSetterForTests(nullptr);
        ::umask(mUmask);
        std::error_code ignored;
        fs::remove_all(mDir, ignored);
    }

    std::string PathOf(const std::string& name) const { return (mDir / name).string(); }
    long FilesInFolder() const { return std::distance(fs::directory_iterator(mDir), fs::directory_iterator()); }

    fs::path mDir;
    mode_t mUmask = 022;
};

constexpr mode_t NoMode = 01000000;  // no file at the path, or a mode not seen

// The writers that replace a file through ReplaceFileWith, each writing `text`.
struct Writer {
    const char* name;
    std::function<bool(const std::string& path, const std::string& text, mode_t& whileWriting)> save;
};

std::vector<Writer> Writers()
{
    return {
        {"ReplaceFileWith",
            [](const std::string& path, const std::string& text, mode_t& whileWriting) {
                return ReplaceFileWith(path.c_str(), [&](int fd) {
                    struct stat status {};
                    ::fstat(fd, &status);
                    whileWriting = status.st_mode & 07777;
                    return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
                });
            }},
        {"Targa saver",
            [](const std::string& path, const std::string& text, mode_t& whileWriting) {
                // One pixel a byte: the file's size tells the image.
                auto image = Image::New(static_cast<unsigned>(text.size()), 1, PixelType::L8);
                (void)whileWriting;  // the saver's writes are not seen
                return image && TargaFile::Save(*image, path);
            }},
    };
}

// A file replaced is never readable by more users than the old one allows, from the new
// file's creation on: it starts owner-only (and no wider than the old mode), then takes the
// old file's mode exactly. A new name gets 0666 less the umask.
TEST_F(ReplaceFileTest, TheNewFileIsNeverWiderThanTheFileItReplaces)
{
    for (const Writer& writer : Writers()) {
        for (const mode_t old : {NoMode, mode_t(0600), mode_t(0640), mode_t(0644), mode_t(0200), mode_t(0204),
                 mode_t(0660), mode_t(0604), mode_t(0700)}) {
            SCOPED_TRACE(std::string(writer.name) + ", old mode " + (old == NoMode ? "none" : octal(old)));
            const std::string path = PathOf("saved");
            fs::remove(path);
            if (old != NoMode) {
                std::ofstream(path) << "private text";
                ASSERT_EQ(::chmod(path.c_str(), old), 0);
            }
            calls = ModeCalls{};
            mode_t whileWriting = NoMode;
            ASSERT_TRUE(writer.save(path, "new text", whileWriting)) << std::strerror(errno);
            if (old == NoMode) {
                EXPECT_TRUE(calls.asked.empty());
                EXPECT_EQ(modeOf(path), 0644u);
            } else {
                ASSERT_EQ(calls.asked.size(), 1u);
                EXPECT_EQ(calls.before[0] & ~(old & 0600), 0u) << "made at " << octal(calls.before[0]);
                EXPECT_EQ(calls.asked[0], old);
                if (whileWriting != NoMode) {
                    EXPECT_EQ(whileWriting & ~old, 0u) << "written at " << octal(whileWriting);
                }
                EXPECT_EQ(modeOf(path), old);
            }
            EXPECT_EQ(FilesInFolder(), 1) << "nothing left beside";
        }
    }
}

// A file system that refuses a change of mode fails no save: the new file keeps the
// narrower mode it was made with.
TEST_F(ReplaceFileTest, AModeThatCannotBeSetFailsNoSave)
{
    for (const Writer& writer : Writers()) {
        for (const mode_t old : {mode_t(0600), mode_t(0640), mode_t(0644), mode_t(0204)}) {
            SCOPED_TRACE(std::string(writer.name) + ", old mode " + octal(old));
            const std::string path = PathOf("saved");
            fs::remove(path);
            std::ofstream(path) << "old text that is longer";
            ASSERT_EQ(::chmod(path.c_str(), old), 0);
            calls = ModeCalls{};
            calls.refuse = true;
            mode_t whileWriting = 0;
            ASSERT_TRUE(writer.save(path, "new text", whileWriting)) << std::strerror(errno);
            EXPECT_EQ(calls.asked.size(), 1u);
            EXPECT_EQ(modeOf(path), old & 0600);
            EXPECT_NE(TextOf(path), "old text that is longer");
            EXPECT_EQ(FilesInFolder(), 1) << "nothing left beside";
        }
    }
}

// A write that fails gives its reason and leaves the old file, its mode and nothing beside it.
TEST_F(ReplaceFileTest, AFailedWriteKeepsTheOldFile)
{
    const std::string path = PathOf("kept");
    std::ofstream(path) << "old text";
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    errno = 0;
    EXPECT_FALSE(ReplaceFileWith(path.c_str(), [](int fd) {
        const bool wrote = ::write(fd, "part", 4) == 4;
        errno = ENOSPC;
        return !wrote;
    }));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(TextOf(path), "old text");
    EXPECT_EQ(modeOf(path), 0640u);
    EXPECT_EQ(FilesInFolder(), 1) << "nothing left beside";
}

// A writer that throws has its new file closed and removed before the exception goes on:
// the old file stays as it was, nothing is left beside it and no descriptor stays open.
TEST_F(ReplaceFileTest, AWriterThatThrowsLeavesNoFileAndNoDescriptor)
{
    for (const bool replacing : {true, false}) {
        SCOPED_TRACE(replacing ? "over a file" : "a new file");
        const std::string path = PathOf("kept");
        fs::remove(path);
        if (replacing)
            std::ofstream(path) << "old text";
        const long descriptors = openDescriptors();
        long filesWhileWriting = 0;
        EXPECT_THROW(ReplaceFileWith(path.c_str(),
                         [&](int fd) -> bool {
                             filesWhileWriting = FilesInFolder();
                             if (::write(fd, "part", 4) != 4)
                                 return false;
                             throw std::runtime_error("writer failed");
                         }),
            std::runtime_error);
        EXPECT_EQ(filesWhileWriting, replacing ? 2 : 1) << "the writer ran on a new file";
        EXPECT_EQ(openDescriptors(), descriptors);
        EXPECT_EQ(FilesInFolder(), replacing ? 1 : 0) << "nothing left beside";
        if (replacing) {
            EXPECT_EQ(TextOf(path), "old text");
        }
    }
}

// A path with a zero byte names no file (the system would take the path cut there): the
// Targa saver refuses it with EINVAL and neither the file of the cut name nor a new file is
// written.
TEST_F(ReplaceFileTest, APathWithAZeroByteIsRefused)
{
    using namespace std::string_literals;
    const std::string cut = PathOf("notes.txt");
    std::ofstream(cut) << "notes";
    auto image = Image::New(2, 1, PixelType::L8);
    ASSERT_TRUE(image);
    for (const std::string& path : {cut + "\0.tga"s, cut + "\0"s, PathOf("new") + "\0x"s}) {
        SCOPED_TRACE(path.substr(path.find('\0')));
        errno = 0;
        EXPECT_FALSE(TargaFile::Save(*image, path));
        EXPECT_EQ(errno, EINVAL);
        EXPECT_EQ(TextOf(cut), "notes");
        EXPECT_EQ(FilesInFolder(), 1) << "nothing written beside";
    }
}

// The new file is recorded while it is written: a host stopped by a signal half-way
// removes it and keeps the old file. In a child process, since the stop holds for the
// rest of the process.
TEST_F(ReplaceFileTest, AStopHalfWayRemovesTheNewFileAndKeepsTheOldOne)
{
    const std::string path = PathOf("kept");
    std::ofstream(path) << "old text";
    EXPECT_EXIT(
        {
            long filesWhileWriting = 0;
            const bool saved = ReplaceFileWith(path.c_str(), [&](int fd) {
                const bool wrote = ::write(fd, "new", 3) == 3;
                filesWhileWriting = FilesInFolder();
                zolt::host::RemoveFilesBeingWritten();
                return wrote;
            });
            const bool kept = TextOf(path) == "old text" && FilesInFolder() == 1;
            std::_Exit(!saved && filesWhileWriting == 2 && kept ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(TextOf(path), "old text");
}

}  // namespace
