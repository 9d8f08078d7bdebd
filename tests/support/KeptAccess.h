#pragma once

// Files whose access a save must keep, for the tests of every writer: each with its owner,
// group, mode and access list, who saves it (the superuser, or a user who is not) and the
// refusal where the new file could not keep them; and a check that a saved file kept them
// (or, for a group that grants nothing beyond others, took the group the system gives a new
// file) and a refused one was left as it was, byte for byte.

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "FileAccess.h"
#include "ReachableFolder.h"
#include "UserIds.h"

// The user who saves where the superuser does not (nobody, whose group is nogroup), the group
// `users` it may be a member of, and another user.
constexpr uid_t Saver = 65534;
constexpr gid_t SaverGroup = 65534;
constexpr gid_t Users = 100;
constexpr uid_t OtherUser = 1;

struct KeptAccessCase {
    const char* label;
    uid_t owner;
    gid_t group;
    mode_t mode;
    const char* accessList;       // the entries of setfacl -m, "" for none
    std::optional<UserIds> saver; // who saves; empty: the superuser
    std::string reason;           // why the save is refused; "" when it keeps the file's access
    bool groupGivesWay = false;   // saved with the group the system gives a new file, not its own
};

// A user or group as the system names it, with the number ("nobody (65534)"), or the number
// alone where it has no name.
inline std::string userNamed(uid_t user)
{
    const passwd* entry = ::getpwuid(user);
    return entry ? std::string(entry->pw_name) + " (" + std::to_string(user) + ")" : std::to_string(user);
}
inline std::string groupNamed(gid_t group)
{
    const struct group* entry = ::getgrgid(group);
    return entry ? std::string(entry->gr_name) + " (" + std::to_string(group) + ")" : std::to_string(group);
}

// Why a user who is not the superuser may not replace a file of `owner`, or of `group`.
inline std::string ownerRefusal(uid_t owner)
{
    return "the new file cannot keep the file's owner " + userNamed(owner) + ": " + std::strerror(EPERM) +
           "; it may be replaced by its owner or root";
}
inline std::string groupRefusal(gid_t group)
{
    return "the new file cannot keep the file's group " + groupNamed(group) + ": " + std::strerror(EPERM) +
           "; it may be replaced by its owner as a member of " + groupNamed(group) + ", or by root";
}

inline std::vector<KeptAccessCase> keptAccessCases()
{
    const UserIds memberOfUsers{Saver, SaverGroup, {Users}};
    const UserIds noMember{Saver, SaverGroup, {}};
    return {
        {"a file of the group users saved by its owner, a member", Saver, Users, 0640, "", memberOfUsers, ""},
        {"a file of the group users saved by its owner, no member", Saver, Users, 0640, "", noMember,
            groupRefusal(Users)},
        {"a file of the group users with a list naming a user, saved by its owner, no member", Saver, Users, 0644,
            "u:1:r--", noMember, groupRefusal(Users)},
        {"a set-group-id file of the group users saved by its owner, no member", Saver, Users, 02755, "", noMember,
            groupRefusal(Users)},
        {"a file of the group root granting what others have, saved by its owner, no member", Saver, 0, 0644, "",
            noMember, "", true},
        {"a private file of the group users saved by its owner, no member", Saver, Users, 0600, "", noMember, "",
            true},
        {"a set-user-id and set-group-id program saved by its owner", Saver, SaverGroup, 06755, "", noMember, ""},
        {"a set-group-id file of the group users saved by its owner, a member", Saver, Users, 02775, "",
            memberOfUsers, ""},
        {"a set-group-id file with an access list saved by its owner", Saver, SaverGroup, 02770, "u:1:r--",
            noMember, ""},
        {"a file with an access list saved by its owner", Saver, SaverGroup, 0640, "g::---,u:1:r--", noMember, ""},
        {"a file with an access list saved by the superuser", 0, 0, 0640, "g::---,u:1:r--", std::nullopt, ""},
        {"another user's file saved by the superuser", Saver, Users, 0644, "", std::nullopt, ""},
        {"another user's file that the saver may write", OtherUser, Users, 0664, "", memberOfUsers,
            ownerRefusal(OtherUser)},
    };
}

// The users who save in the cases where the superuser does not: the folder of the cases must
// let each of them in (ReachableFolder.h).
inline std::vector<UserIds> keptAccessSavers()
{
    std::vector<UserIds> savers;
    for (const KeptAccessCase& c : keptAccessCases()) {
        const auto same = [&](const UserIds& saver) {
            return saver.uid == c.saver->uid && saver.gid == c.saver->gid && saver.groups == c.saver->groups;
        };
        if (c.saver && std::none_of(savers.begin(), savers.end(), same))
            savers.push_back(*c.saver);
    }
    return savers;
}

// Opens `folder` to the saver, who makes its new file there: "" when the cases can run in it,
// else why not. They change owners and save as another user, which needs the superuser, and
// give access lists, which the folder's file system must take.
inline std::string prepareKeptAccessFolder(const std::string& folder)
{
    if (::geteuid() != 0)
        return "a file of another user's and a save as another user need the superuser";
    if (::chmod(folder.c_str(), 0777) != 0)
        return folder + ": " + std::strerror(errno);
    const std::string probe = folder + "/access-list-probe";
    std::ofstream(probe) << "probe";
    const bool takesLists = setAccessList(probe, "u:1:r--");
    ::unlink(probe.c_str());
    return takesLists ? "" : "the file system of " + folder + " takes no access lists";
}

// The same for a folder that the savers must reach: also why not where none could be found.
inline std::string prepareKeptAccessFolder(const ReachableFolder& folder)
{
    if (::geteuid() == 0 && !folder.reason().empty())
        return folder.reason();
    return prepareKeptAccessFolder(folder.path());
}

// Makes the case's file at `path`, holding `text`; a fatal failure when it cannot.
inline void makeKeptAccessFile(const std::string& path, const KeptAccessCase& file, const std::string& text)
{
    ::unlink(path.c_str());
    std::ofstream(path, std::ios::binary) << text;
    ASSERT_EQ(::chown(path.c_str(), file.owner, file.group), 0) << std::strerror(errno);
    ASSERT_EQ(::chmod(path.c_str(), file.mode), 0) << std::strerror(errno);
    if (*file.accessList != '\0') {
        ASSERT_TRUE(setAccessList(path, file.accessList)) << file.accessList;
    }
}

// The group the system gives a new file in the folder of `path` made by the saver: the
// folder's own where it has the set-group-id bit, else the saver's.
inline gid_t newFileGroup(const std::string& path, const std::optional<UserIds>& saver)
{
    struct stat folder {};
    const std::string name = path.substr(0, path.rfind('/'));
    if (::stat(name.empty() ? "/" : name.c_str(), &folder) == 0 && (folder.st_mode & S_ISGID) != 0)
        return folder.st_gid;
    return saver ? saver->gid : ::getegid();
}

// Expects the case's file at `path` as a save leaves it: refused, as it was (`before`), byte
// for byte with its owner, group, mode and list; saved, with new bytes and the same owner,
// group (or the one a new file gets, where the group gives way), mode and list.
inline void expectKeptAccess(const std::string& path, const KeptAccessCase& file, const FileAccess& before)
{
    const FileAccess after = fileAccessOf(path);
    if (!file.reason.empty()) {
        EXPECT_EQ(after, before) << "left as it was";
        return;
    }
    EXPECT_NE(after.text, before.text) << "saved";
    FileAccess kept = before;
    kept.text = after.text;
    if (file.groupGivesWay)
        kept.group = newFileGroup(path, file.saver);
    EXPECT_EQ(after, kept) << "the owner, group, mode and list kept";
}
