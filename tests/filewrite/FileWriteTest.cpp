// The shared file writing: writes that stop short, the name of the new file beside a
// target, and a replacement through a caller's temporaries (made, forgotten, removed, and
// the mode setter that gives the new file the old file's mode).

#include "filewrite/FileWrite.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FileModes.h"
#include "FileSizeLimit.h"
#include "OpenDescriptors.h"
#include "ProcessFolder.h"
#include "ReachableFolder.h"
#include "RefusedTargets.h"

namespace fs = std::filesystem;

namespace {

// A folder of the test's own and the usual umask 022, for one test.
class FileWrite : public ProcessFolderTest {
protected:
    void SetUp() override
    {
        makeFolder("filewrite");
        oldUmask = ::umask(022);
    }
    void TearDown() override
    {
        ::umask(oldUmask);
        ProcessFolderTest::TearDown();
    }

    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(mFolder))
            found.push_back(entry.path().filename().string());
        return found;
    }

    mode_t oldUmask = 022;
};

// Temporaries that record what the replacement asked of them, made by createBeside.
struct RecordingTemporaries {
    std::vector<std::string> made;
    std::vector<mode_t> modes;
    std::vector<std::string> forgotten;
    std::vector<bool> goneWhenForgotten;

    filewrite::Temporaries hooks()
    {
        return {[this](const char* path, mode_t mode, std::string& temporary) {
                    const int fd = filewrite::createBeside(path, mode, temporary);
                    made.push_back(temporary);
                    modes.push_back(mode);
                    return fd;
                },
            [this](const std::string& temporary) {
                forgotten.push_back(temporary);
                goneWhenForgotten.push_back(!fs::exists(temporary));
            }};
    }
};

TEST(ZeroBytePaths, OnlyAPathWithAZeroByteIsRefused)
{
    using namespace std::string_literals;
    EXPECT_FALSE(filewrite::holdsZeroByte(""));
    EXPECT_FALSE(filewrite::holdsZeroByte("/tmp/a b\\0"));
    EXPECT_TRUE(filewrite::holdsZeroByte("\0"s));
    EXPECT_TRUE(filewrite::holdsZeroByte("notes.txt\0.scene"s));
    EXPECT_STREQ(filewrite::pathWithZeroByteReason, "the path holds a zero byte");
}

// A write the system stops short (here at the file size limit) goes on from where it
// stopped until the system refuses, and gives the system's reason.
TEST_F(FileWrite, AWriteThatStopsShortGoesOnUntilTheSystemRefuses)
{
    const std::string target = path("limited");
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::string text(10000, 'x');
    {
        FileSizeLimit limit(4096);
        errno = 0;
        EXPECT_FALSE(filewrite::writeAll(fd, text));
        EXPECT_EQ(errno, EFBIG);
    }
    EXPECT_TRUE(filewrite::writeAll(fd, "", 0)) << "nothing to write";
    ::close(fd);
    EXPECT_EQ(fs::file_size(target), 4096u) << "the bytes up to the limit were written";
    errno = 0;
    EXPECT_FALSE(filewrite::writeAll(fd, "x", 1)) << "a closed descriptor";
    EXPECT_EQ(errno, EBADF);
}

// The new file is "<path>.XXXXXX" beside the target, made with the mode less the umask;
// a long file name is shortened so that the new name fits where the name fits.
TEST_F(FileWrite, TheNewFileBesideTakesTheTargetsNameShortenedWhenLong)
{
    const struct {
        std::string name;
        std::string stem;
    } cases[] = {
        {"scene.zscene", "scene.zscene"},
        {std::string(200, 'n'), std::string(200, 'n')},
        {std::string(250, 'n'), std::string(200, 'n')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.size());
        std::string temporary;
        const int fd = filewrite::createBeside(path(c.name).c_str(), 0666, temporary);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        ::close(fd);
        const std::string made = fs::path(temporary).filename().string();
        ASSERT_EQ(made.size(), c.stem.size() + 7);
        EXPECT_EQ(made.substr(0, c.stem.size() + 1), c.stem + ".");
        EXPECT_EQ(fs::path(temporary).parent_path(), fs::path(mFolder));
        EXPECT_EQ(modeOf(temporary), 0644u);
        ::unlink(temporary.c_str());
    }
}

// Each new name is one no file has: a name that exists is never opened.
TEST_F(FileWrite, TheNewFilesBesideHaveNamesOfTheirOwn)
{
    std::vector<std::string> made;
    for (int i = 0; i < 50; ++i) {
        std::string temporary;
        const int fd = filewrite::createBeside(path("target").c_str(), 0600, temporary);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        ::close(fd);
        made.push_back(temporary);
    }
    EXPECT_EQ(names().size(), made.size());
}

// A replacement asks its temporaries for the new file (owner-only and no wider than the
// old file over one, 0666 over a new name), and tells them of it once, after it is
// renamed or removed, whether the write succeeds, fails or throws.
TEST_F(FileWrite, TheTemporariesAreAskedOnceAndToldOnceTheNewFileIsGone)
{
    enum class Ending { Written, Failed, Threw };
    const struct {
        Ending ending;
        bool replacing;
    } cases[] = {
        {Ending::Written, false},
        {Ending::Written, true},
        {Ending::Failed, false},
        {Ending::Failed, true},
        {Ending::Threw, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.ending)) + (c.replacing ? " over a file" : " a new file"));
        const std::string target = path("target");
        fs::remove(target);
        if (c.replacing) {
            std::ofstream(target) << "old text";
            ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
        }
        RecordingTemporaries temporaries;
        const long descriptors = openDescriptors();
        auto write = [&](int fd) {
            if (!filewrite::writeAll(fd, "new text"))
                return false;
            if (c.ending == Ending::Threw)
                throw std::runtime_error("writer failed");
            errno = ENOSPC;
            return c.ending == Ending::Written;
        };
        errno = 0;
        if (c.ending == Ending::Threw) {
            EXPECT_THROW(filewrite::replaceFileWith(target.c_str(), write, temporaries.hooks()), std::runtime_error);
        } else {
            EXPECT_EQ(filewrite::replaceFileWith(target.c_str(), write, temporaries.hooks()),
                c.ending == Ending::Written);
        }
        if (c.ending == Ending::Failed) {
            EXPECT_EQ(errno, ENOSPC);
        }
        ASSERT_EQ(temporaries.made.size(), 1u);
        EXPECT_EQ(temporaries.modes[0], c.replacing ? 0600u : 0666u);
        ASSERT_EQ(temporaries.forgotten, temporaries.made);
        EXPECT_TRUE(temporaries.goneWhenForgotten[0]) << "renamed or removed before it is forgotten";
        EXPECT_EQ(openDescriptors(), descriptors);
        EXPECT_EQ(names().size(), c.replacing || c.ending == Ending::Written ? 1u : 0u) << "nothing left beside";
        if (c.ending == Ending::Written) {
            EXPECT_EQ(readText(target), "new text");
            EXPECT_EQ(modeOf(target), c.replacing ? 0640u : 0644u);
        } else if (c.replacing) {
            EXPECT_EQ(readText(target), "old text");
        }
    }
}

// Temporaries that cannot make a file end the replacement with their reason: nothing is
// written and nothing is forgotten.
TEST_F(FileWrite, TemporariesThatMakeNoFileEndTheReplacement)
{
    bool wrote = false;
    bool forgot = false;
    const filewrite::Temporaries refusing{[](const char*, mode_t, std::string&) {
                                              errno = ECANCELED;
                                              return -1;
                                          },
        [&](const std::string&) { forgot = true; }};
    errno = 0;
    EXPECT_FALSE(filewrite::replaceFileWith(path("target").c_str(), [&](int) { return wrote = true; }, refusing));
    EXPECT_EQ(errno, ECANCELED);
    EXPECT_FALSE(wrote);
    EXPECT_FALSE(forgot);
    EXPECT_TRUE(names().empty());
}

// A folder at the target is not replaced: the rename's error, the folder and what it
// holds kept, nothing left beside.
TEST_F(FileWrite, AFolderAtTheTargetIsKept)
{
    const std::string target = path("folder");
    ASSERT_TRUE(fs::create_directory(target));
    std::ofstream(target + "/inside") << "kept";
    errno = 0;
    EXPECT_FALSE(filewrite::replaceFileWith(
        target.c_str(), [](int fd) { return filewrite::writeAll(fd, "text"); }, filewrite::besideTemporaries()));
    EXPECT_EQ(errno, EISDIR);
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(readText(target + "/inside"), "kept");
    EXPECT_EQ(names(), std::vector<std::string>{"folder"});
}

// The temporaries' mode setter gives the new file the old file's mode: asked once, over an
// existing file only, on a new file no wider than owner-only and the old mode. One that
// refuses, as some file systems do, fails no replacement and leaves the narrower mode.
TEST_F(FileWrite, TheTemporariesSetTheOldModeAndARefusalFailsNoReplacement)
{
    constexpr mode_t NoFile = 01000000;
    const struct {
        mode_t old;
        bool refuse;
    } cases[] = {
        {NoFile, false},
        {0640, false},
        {0604, false},
        {0620, false},
        {0640, true},
        {0604, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.old == NoFile ? std::string("a new file") : "old mode " + octal(c.old)) +
                     (c.refuse ? ", refused" : ""));
        const std::string target = path("target");
        fs::remove(target);
        if (c.old != NoFile) {
            std::ofstream(target) << "old text";
            ASSERT_EQ(::chmod(target.c_str(), c.old), 0);
        }
        calls = ModeCalls{};
        calls.refuse = c.refuse;
        filewrite::Temporaries temporaries = filewrite::besideTemporaries();
        temporaries.setMode = &recordingModeSetter;
        ASSERT_TRUE(filewrite::replaceFileWith(
            target.c_str(), [](int fd) { return filewrite::writeAll(fd, "new text"); }, temporaries))
            << std::strerror(errno);
        EXPECT_EQ(readText(target), "new text");
        EXPECT_EQ(names().size(), 1u) << "nothing left beside";
        if (c.old == NoFile) {
            EXPECT_TRUE(calls.asked.empty());
            EXPECT_EQ(modeOf(target), 0644u);
            continue;
        }
        ASSERT_EQ(calls.asked.size(), 1u);
        EXPECT_EQ(calls.asked[0], c.old);
        EXPECT_EQ(calls.before[0] & ~(c.old & 0600), 0u) << "made at " << octal(calls.before[0]);
        EXPECT_EQ(modeOf(target), c.refuse ? c.old & 0600 : c.old);
    }
}

// What a save must not replace is refused before anything is made, with the errno and the
// reason of the refusal: a symbolic link (neither replaced nor written through), a fifo, a
// socket, a folder, a read-only file (kept byte for byte with its mode) and a path with a
// zero byte (the file its cut name names is kept) are left as they were, the temporaries
// are never asked and nothing is written. Nothing or a regular file the process may write
// at the path may be replaced; a failure of the system gives its own reason.
TEST_F(FileWrite, WhatItMayNotReplaceIsRefusedAndLeftAsItWas)
{
    using namespace std::string_literals;
    std::vector<RefusedTarget> targets;
    ASSERT_NO_FATAL_FAILURE(makeRefusedTargets(mFolder, "target", "", targets));
    std::ofstream(path("notes")) << "the user's notes";
    const std::vector<std::string> before = names();
    auto expectRefused = [&](const std::string& target, const std::string& why, int errorOfRefusal) {
        int error = 0;
        EXPECT_EQ(filewrite::refusedTarget(target, error), why);
        EXPECT_EQ(error, errorOfRefusal);
        RecordingTemporaries temporaries;
        bool wrote = false;
        std::string reason;
        errno = 0;
        EXPECT_FALSE(filewrite::replaceFileWith(
            target, [&](int) { return wrote = true; }, temporaries.hooks(), &reason));
        EXPECT_EQ(errno, errorOfRefusal);
        EXPECT_EQ(reason, why);
        EXPECT_FALSE(wrote);
        EXPECT_TRUE(temporaries.made.empty());
        EXPECT_EQ(names(), before) << "nothing made beside";
    };
    for (const RefusedTarget& target : targets) {
        SCOPED_TRACE(target.label);
        expectRefused(target.path, target.reason, target.error);
        expectRefusedTargetKept(target);
    }
    expectRefused(path("notes") + "\0.txt"s, filewrite::pathWithZeroByteReason, EINVAL);
    EXPECT_EQ(readText(path("notes")), "the user's notes");

    for (const std::string& replaceable : {path("notes"), path("new")}) {
        int error = -1;
        EXPECT_EQ(filewrite::refusedTarget(replaceable, error), "") << replaceable;
        EXPECT_EQ(error, 0);
    }
    std::string reason;
    errno = 0;
    EXPECT_FALSE(filewrite::replaceFileWith(
        path("missing/new"), [](int) { return true; }, filewrite::besideTemporaries(), &reason));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(reason, std::strerror(ENOENT));
}

// Whether the process may write a regular file is judged by its write bits: a file none of
// whose write bits is set is refused to every process, the superuser included; otherwise the
// system judges with the process's effective ids, the write bit of the owner when the
// process owns the file, else of its group, else of others. A file the bits let it write
// that is another user's is refused then as one whose owner the new file could not keep
// (EPERM). Cases run in a child whose effective ids are another user's while its real ids
// stay the superuser's (only a superuser can make one), so that a check by the real ids
// would let it write.
TEST_F(FileWrite, AFileTheProcessMayNotWriteIsRefusedByItsWriteBits)
{
    const std::string target = path("target");
    for (const mode_t mode : {0444, 0400, 0555, 0000}) {
        SCOPED_TRACE(octal(mode));
        fs::remove(target);
        std::ofstream(target) << "read-only";
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        int error = 0;
        EXPECT_EQ(filewrite::refusedTarget(target, error), std::strerror(EACCES));
        EXPECT_EQ(error, EACCES);
    }
    for (const mode_t mode : {0644, 0600, 0200, 0222}) {
        SCOPED_TRACE(octal(mode));
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        int error = -1;
        EXPECT_EQ(filewrite::refusedTarget(target, error), "");
        EXPECT_EQ(error, 0);
    }
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's effective ids need the superuser";

    constexpr uid_t Other = 65534;
    const uid_t me = ::getuid();
    const gid_t myGroup = ::getgid();
    // The other user looks into the folder.
    const ReachableFolder folder(mFolder, {UserIds{Other, Other, {}}});
    if (!folder.reason().empty())
        GTEST_SKIP() << folder.reason();
    const std::string othersTarget = folder.file("target");
    const struct {
        const char* label;
        uid_t owner;
        gid_t group;
        mode_t mode;
        int refusal; // EACCES by the write bits, EPERM by the owner, 0 none
    } cases[] = {
        {"another's file, others may read", me, myGroup, 0644, EACCES},
        {"another's file, others may write", me, myGroup, 0646, EPERM},
        {"its own file", Other, Other, 0644, 0},
        {"its own file, only group and others may write", Other, myGroup, 0466, EACCES},
        {"its group's file, the group may write", me, Other, 0664, EPERM},
        {"its group's file, only the owner may write", me, Other, 0644, EACCES},
        {"its group's file, only others may write", me, Other, 0646, EACCES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " " + octal(c.mode));
        fs::remove(othersTarget);
        std::ofstream(othersTarget) << "someone's";
        ASSERT_EQ(::chown(othersTarget.c_str(), c.owner, c.group), 0) << std::strerror(errno);
        ASSERT_EQ(::chmod(othersTarget.c_str(), c.mode), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0) << std::strerror(errno);
        if (child == 0) {
            int error = 0;
            const bool asOther = ::setgroups(0, nullptr) == 0 && ::setresgid(-1, Other, -1) == 0
                && ::setresuid(-1, Other, -1) == 0;
            const std::string reason = asOther ? filewrite::refusedTarget(othersTarget, error) : "";
            const int refused = reason.empty() && error == 0 ? 0 : error == EACCES ? 1 : error == EPERM ? 2 : 3;
            ::_exit(!asOther ? 4 : refused);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.refusal == EACCES ? 1 : c.refusal == EPERM ? 2 : 0)
            << "1 refused with EACCES, 2 with EPERM, 0 replaceable";
    }
}

// A replacement replaces the name it was given: another hard link to the old file keeps the
// old content, and the name holds the new file.
TEST_F(FileWrite, AnotherHardLinkKeepsTheOldFile)
{
    std::ofstream(path("target")) << "old text";
    fs::create_hard_link(path("target"), path("other link"));
    ASSERT_TRUE(filewrite::replaceFileWith(
        path("target"), [](int fd) { return filewrite::writeAll(fd, "new text"); }, filewrite::besideTemporaries()))
        << std::strerror(errno);
    EXPECT_EQ(readText(path("target")), "new text");
    EXPECT_EQ(readText(path("other link")), "old text");
    EXPECT_EQ(fs::hard_link_count(path("other link")), 1u);
}

} // namespace
