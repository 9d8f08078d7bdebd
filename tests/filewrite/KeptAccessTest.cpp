// A replacement keeps who may read and write the file: the new file takes the old file's
// owner, group, mode and access list before anything is written, or the save is refused and
// the old file left as it was.

#include "filewrite/FileWrite.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "KeptAccess.h"
#include "ProcessFolder.h"
#include "ReachableFolder.h"
#include "RefusedTargets.h"

namespace {

// A folder of the test's own and the usual umask 022, for one test.
class KeptAccess : public ProcessFolderTest {
protected:
    void SetUp() override
    {
        makeFolder("keptaccess");
        oldUmask = ::umask(022);
    }
    void TearDown() override
    {
        ::umask(oldUmask);
        ProcessFolderTest::TearDown();
    }

    mode_t oldUmask = 022;
};

// A case of the writers' table, in a folder of its own made as the case says.
struct ReplacementCase {
    KeptAccessCase file;
    gid_t folderGroup = 0;
    bool folderGivesItsGroup = false;    // the folder's set-group-id bit
    const char* folderDefaultList = "";  // setfacl -d -m entries: what a new file takes
    bool listRefused = false;            // the new file takes no list, as on a file system without them
};

// A user the system has no name for.
constexpr uid_t NamelessUser = 4242;

// Every case of the writers' table, and the cases of the folder and the file system: a new
// file that takes its group or a list from its folder, a group that gives way to the
// folder's, an owner named by number alone, a list the file system refuses, and set-id bits
// that a change of owner clears.
std::vector<ReplacementCase> replacementCases()
{
    std::vector<ReplacementCase> cases;
    for (const KeptAccessCase& file : keptAccessCases())
        cases.push_back({file});
    const UserIds noMember{Saver, SaverGroup, {}};
    const std::vector<ReplacementCase> own = {
        {{"a file of a group the owner is not a member of, in a folder that gives that group", Saver, Users, 0640,
             "", noMember, ""},
            Users, true},
        {{"a file of a group the owner is not a member of, in a folder of that group", Saver, Users, 0640, "",
             noMember, groupRefusal(Users)},
            Users, false},
        {{"a file of a group granting what others have, in a folder that gives another group", Saver, Users, 0644,
             "", noMember, "", true},
            0, true},
        {{"another user's file whose owner the system has no name for", NamelessUser, Users, 0666, "", noMember,
             ownerRefusal(NamelessUser)}},
        {{"a file without a list saved by its owner in a folder with a default list", Saver, SaverGroup, 0600, "",
             noMember, ""},
            0, false, "u:1:rwx,g::rwx,o::rwx"},
        {{"a file without a list saved by the superuser in a folder with a default list", 0, 0, 0644, "",
             std::nullopt, ""},
            0, false, "u:1:rwx,g::rwx,o::rwx"},
        {{"another user's file of another group with a list, saved by the superuser", Saver, Users, 0660,
             "u:1:rw-,g:0:r--", std::nullopt, ""}},
        {{"another user's set-id program saved by the superuser", Saver, Users, 06755, "", std::nullopt, ""}},
        {{"a file with a list the file system refuses to the new file", 0, 0, 0640, "g::---,u:1:r--", std::nullopt,
             "the new file cannot keep the file's access list: " + std::string(std::strerror(EOPNOTSUPP))},
            0, false, "", true},
    };
    cases.insert(cases.end(), own.begin(), own.end());
    return cases;
}

// Each case's file replaced by its saver: saved with new bytes and the old owner, group, mode
// and list (a list the folder would give the new file is not added), or refused with the
// reason and errno, nothing written and the file as it was; nothing is left beside it.
TEST_F(KeptAccess, TheNewFileKeepsTheOwnerGroupModeAndListOrTheSaveIsRefused)
{
    std::vector<UserIds> savers;
    for (const ReplacementCase& c : replacementCases())
        if (c.file.saver)
            savers.push_back(*c.file.saver);
    const ReachableFolder cases(mFolder, savers);
    const std::string skip = prepareKeptAccessFolder(cases);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    int number = 0;
    for (const ReplacementCase& c : replacementCases()) {
        SCOPED_TRACE(c.file.label);
        const std::string folder = cases.file("case" + std::to_string(++number));
        ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0) << std::strerror(errno);
        ASSERT_EQ(::chown(folder.c_str(), 0, c.folderGroup), 0) << std::strerror(errno);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderGivesItsGroup ? 02777 : 0777), 0) << std::strerror(errno);
        const std::string target = folder + "/target";
        ASSERT_NO_FATAL_FAILURE(makeKeptAccessFile(target, c.file, "old text"));
        // After the file, which would take the list otherwise.
        if (*c.folderDefaultList != '\0') {
            ASSERT_TRUE(setAccessList(folder, c.folderDefaultList, true));
        }
        const FileAccess before = fileAccessOf(target);

        filewrite::Temporaries temporaries = filewrite::besideTemporaries();
        if (c.listRefused) {
            temporaries.setAccessList = [](int, const std::string&) {
                errno = EOPNOTSUPP;
                return -1;
            };
        }
        bool wrote = false;
        auto write = [&](int fd) {
            wrote = true;
            return filewrite::writeAll(fd, "new text");
        };
        std::string reason;
        bool saved = false;
        int error = 0;
        {
            const EffectiveIds saver(c.file.saver);
            ASSERT_TRUE(saver.taken()) << std::strerror(errno);
            errno = 0;
            saved = filewrite::replaceFileWith(target, write, temporaries, &reason);
            error = errno;
        }
        EXPECT_EQ(saved, c.file.reason.empty());
        EXPECT_EQ(reason, c.file.reason);
        EXPECT_EQ(wrote, saved) << "a refusal writes nothing";
        if (!saved) {
            EXPECT_EQ(error, c.listRefused ? EOPNOTSUPP : EPERM);
        }
        expectKeptAccess(target, c.file, before);
        EXPECT_EQ(namesInFolder(folder), std::vector<std::string>{"target"}) << "nothing left beside";
    }
}

// refusedTarget refuses before anything is made what the new file could not keep: another
// user's file, or a file of a group the saver is not a member of; the reason names the owner
// or group. The superuser, who may give a file any owner and group, is refused neither.
TEST_F(KeptAccess, WhatTheNewFileCouldNotKeepIsRefusedBeforeAnythingIsMade)
{
    const ReachableFolder folder(mFolder, keptAccessSavers());
    const std::string skip = prepareKeptAccessFolder(folder);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    const std::string target = folder.file("target");
    for (const KeptAccessCase& c : keptAccessCases()) {
        SCOPED_TRACE(c.label);
        ASSERT_NO_FATAL_FAILURE(makeKeptAccessFile(target, c, "old text"));
        const EffectiveIds saver(c.saver);
        ASSERT_TRUE(saver.taken()) << std::strerror(errno);
        int error = -1;
        EXPECT_EQ(filewrite::refusedTarget(target, error), c.reason);
        EXPECT_EQ(error, c.reason.empty() ? 0 : EPERM);
    }
}

} // namespace
