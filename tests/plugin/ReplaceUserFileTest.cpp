// Files of the user's written beside their final name and renamed over it: the modes of
// a new file and of one that replaces another, and writers that fail or throw. (A path
// with a zero byte is refused by the command that takes it: PresetsTest.)

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "FileModes.h"
#include "OpenDescriptors.h"
#include "ScratchFolder.h"
#include "filewrite/FileWrite.h"
#include "zolt/ZoltReplaceFile.h"
#include "zolt/ZoltTempFiles.h"

namespace {

std::string textOf(const std::string& path)
{
    std::stringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

class ReplaceUserFileTest : public ::testing::Test {
protected:
    void SetUp() override { oldUmask = ::umask(022); }
    void TearDown() override { ::umask(oldUmask); }

    long filesInFolder() const
    {
        return std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator());
    }

    ScratchFolder folder;
    mode_t oldUmask = 022;
};

constexpr int NoFile = -1;

// A new file gets 0666 less the umask; over an existing file the new one is never wider
// than the old one, while it is written and after, and ends with the old mode.
TEST_F(ReplaceUserFileTest, TheNewFileHasTheUsualModeOrTheModeOfTheFileItReplaces)
{
    const struct {
        int oldMode;
        mode_t umask;
        mode_t saved;
    } cases[] = {
        {NoFile, 022, 0644},
        {NoFile, 077, 0600},
        {NoFile, 027, 0640},
        {0604, 022, 0604},
        {0620, 022, 0620},
        {0600, 022, 0600},
        {0640, 077, 0640},
        {0664, 022, 0664},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("old mode " + (c.oldMode == NoFile ? std::string("none") : octal(mode_t(c.oldMode))) +
                     ", umask " + octal(c.umask));
        const std::string path = folder.file("saved.pvxprs");
        ::unlink(path.c_str());
        if (c.oldMode != NoFile) {
            std::ofstream(path) << "old text";
            ASSERT_EQ(::chmod(path.c_str(), mode_t(c.oldMode)), 0);
        }
        ::umask(c.umask);
        mode_t whileWriting = 07777;
        const bool saved = ReplaceUserFile(path.c_str(), [&](int fd) {
            struct stat status {};
            ::fstat(fd, &status);
            whileWriting = status.st_mode & 07777;
            return filewrite::writeAll(fd, "new text");
        });
        ::umask(022);
        ASSERT_TRUE(saved) << std::strerror(errno);
        if (c.oldMode != NoFile) {
            EXPECT_EQ(whileWriting & ~mode_t(c.oldMode), 0u) << "written at " << octal(whileWriting);
        }
        EXPECT_EQ(modeOf(path), c.saved) << "saved at " << octal(modeOf(path));
        EXPECT_EQ(textOf(path), "new text");
        EXPECT_EQ(filesInFolder(), 1) << "nothing left beside";
    }
}

// A writer that fails or throws leaves the old file as it was, nothing beside it and no
// descriptor open; the exception goes on to the caller.
TEST_F(ReplaceUserFileTest, AWriterThatFailsOrThrowsLeavesNoFileAndNoDescriptor)
{
    for (const bool throws : {false, true}) {
        for (const bool replacing : {true, false}) {
            SCOPED_TRACE(std::string(throws ? "throws" : "fails") + (replacing ? ", over a file" : ", a new file"));
            const std::string path = folder.file("kept.pvxprs");
            ::unlink(path.c_str());
            if (replacing)
                std::ofstream(path) << "old text";
            const long descriptors = openDescriptors();
            long filesWhileWriting = 0;
            auto writer = [&](int fd) -> bool {
                filesWhileWriting = filesInFolder();
                if (!filewrite::writeAll(fd, "part"))
                    return false;
                if (throws)
                    throw std::runtime_error("writer failed");
                errno = ENOSPC;
                return false;
            };
            if (throws) {
                EXPECT_THROW(ReplaceUserFile(path.c_str(), writer), std::runtime_error);
            } else {
                errno = 0;
                EXPECT_FALSE(ReplaceUserFile(path.c_str(), writer));
                EXPECT_EQ(errno, ENOSPC);
            }
            EXPECT_EQ(filesWhileWriting, replacing ? 2 : 1) << "the writer ran on a new file";
            EXPECT_EQ(openDescriptors(), descriptors);
            EXPECT_EQ(filesInFolder(), replacing ? 1 : 0) << "nothing left beside";
            if (replacing) {
                EXPECT_EQ(textOf(path), "old text");
            }
        }
    }
}

// The new file goes through the plug-in's record of temporary files: a host stopped half-way
// through a save removes it and keeps the old file. In a child process, since the stop holds
// for the rest of the process.
TEST_F(ReplaceUserFileTest, AStopHalfWayRemovesTheNewFileAndKeepsTheOldOne)
{
    const std::string path = folder.file("kept.pvxprs");
    std::ofstream(path) << "old text";
    EXPECT_EXIT(
        {
            long filesWhileWriting = 0;
            const bool saved = ReplaceUserFile(path.c_str(), [&](int fd) {
                const bool wrote = filewrite::writeAll(fd, "new text");
                filesWhileWriting = filesInFolder();
                StopTempFiles();
                return wrote;
            });
            const bool kept = textOf(path) == "old text" && filesInFolder() == 1;
            std::_Exit(!saved && filesWhileWriting == 2 && kept ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(textOf(path), "old text");
}

} // namespace
