#include "KeepAccess.h"

#include <grp.h>
#include <pwd.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "FolderOf.h"

namespace filewrite::detail {

namespace {

// The attribute that holds a file's access list, as the system stores it.
constexpr const char* AccessListName = "system.posix_acl_access";

// Whether the process may give a file it owns the group: its own group or one of its
// supplementary groups.
bool memberOf(gid_t group)
{
    if (group == ::getegid())
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, group) != groups.begin() + got;
}

// The errors of a read of an access list that mean the file has none: no attribute, or a
// file system that keeps no lists.
bool meansNoList(int error)
{
    return error == ENODATA || error == ENOTSUP;
}

// The bytes of the access list of the file at `path` ("" when it has none); false with errno
// set when it cannot be read. A list that grows between the two reads is read again.
bool readAccessList(const char* path, std::string& list)
{
    list.clear();
    for (;;) {
        const ssize_t size = ::lgetxattr(path, AccessListName, nullptr, 0);
        if (size < 0)
            return meansNoList(errno);
        list.resize(static_cast<std::size_t>(size));
        const ssize_t read = ::lgetxattr(path, AccessListName, list.data(), list.size());
        if (read >= 0) {
            list.resize(static_cast<std::size_t>(read));
            return true;
        }
        if (errno != ERANGE)
            return meansNoList(errno);
    }
}

// The name the system gives `id` in `lookUp`'s database (getpwuid_r, getgrgid_r) with the
// number, "nobody (65534)", or the number alone when it has none.
template <typename Entry, typename Id>
std::string nameWithNumber(Id id, int (*lookUp)(Id, Entry*, char*, std::size_t, Entry**), char* Entry::*name)
{
    std::vector<char> buffer(1024);
    Entry entry {};
    Entry* found = nullptr;
    int error = 0;
    while ((error = lookUp(id, &entry, buffer.data(), buffer.size(), &found)) == ERANGE && buffer.size() < 1 << 20)
        buffer.resize(buffer.size() * 2);
    const std::string number = std::to_string(id);
    return error == 0 && found != nullptr ? std::string(found->*name) + " (" + number + ")" : number;
}

std::string ownerName(uid_t owner)
{
    return nameWithNumber<passwd, uid_t>(owner, &::getpwuid_r, &passwd::pw_name);
}

std::string groupName(gid_t id)
{
    return nameWithNumber<group, gid_t>(id, &::getgrgid_r, &group::gr_name);
}

// Why the new file cannot keep the old file's owner or group, with `error`; a process that is
// not the superuser is told who may replace such a file.
std::string ownerNotKept(uid_t owner, int error)
{
    const std::string who = ::geteuid() == 0 ? "" : "; it may be replaced by its owner or root";
    return accessNotKept("owner " + ownerName(owner), error, who);
}

std::string groupNotKept(gid_t group, int error)
{
    const std::string name = groupName(group);
    const std::string who =
        ::geteuid() == 0 ? "" : "; it may be replaced by its owner as a member of " + name + ", or by root";
    return accessNotKept("group " + name, error, who);
}

// Whether a file's group grants its members nothing beyond what others have, so that the new
// file may take another group without changing anyone's access: the group's bits are those of
// others, the set-group-id bit (which gives the group to a program's runs) is not set, and no
// access list (the system keeps one only where it names users or groups) gives more.
bool groupGrantsNothing(mode_t mode, const std::string& list)
{
    return (mode & S_ISGID) == 0 && ((mode & S_IRWXG) >> 3) == (mode & S_IRWXO) && list.empty();
}

// Gives the new file the old file's list, or removes the one it took from its folder's
// default list when the old file has none: 0, or -1 with errno set.
int setAccessList(int fd, const std::string& list, const Temporaries& temporaries)
{
    if (!list.empty()) {
        return temporaries.setAccessList ? temporaries.setAccessList(fd, list)
                                         : ::fsetxattr(fd, AccessListName, list.data(), list.size(), 0);
    }
    return ::fremovexattr(fd, AccessListName) == 0 || meansNoList(errno) ? 0 : -1;
}

// Gives the new file the old file's whole mode, best effort: some file systems refuse a change
// of mode, and the file stays private then. Where the new file has the old file's list, whose
// mask the old mode's group bits already are, the list stays as it is.
void setMode(int fd, const struct stat& old, const Temporaries& temporaries)
{
    if (temporaries.setMode)
        temporaries.setMode(fd, old.st_mode & 07777);
    else
        ::fchmod(fd, old.st_mode & 07777);
}

} // namespace

std::string accessNotKept(const std::string& what, int error, const std::string& whoMay)
{
    std::string reason = "the new file cannot keep the file's " + what + ": " + std::strerror(error) + whoMay;
    errno = error;
    return reason;
}

std::string ownershipRefusal(const std::string& path, const struct stat& target, int& error)
{
    error = 0;
    if (::geteuid() == 0)
        return "";
    if (target.st_uid != ::geteuid()) {
        error = EPERM;
        return ownerNotKept(target.st_uid, EPERM);
    }
    // A new file in a folder with the set-group-id bit takes the folder's group, which needs
    // no change then.
    struct stat folder {};
    const bool folderGives = ::stat(folderOf(path).c_str(), &folder) == 0 && (folder.st_mode & S_ISGID) != 0 &&
                             folder.st_gid == target.st_gid;
    if (memberOf(target.st_gid) || folderGives)
        return "";
    // A list that cannot be read is taken to name someone.
    std::string list;
    if (readAccessList(path.c_str(), list) && groupGrantsNothing(target.st_mode, list))
        return "";
    error = EPERM;
    return groupNotKept(target.st_gid, EPERM);
}

std::string keepAccess(int fd, const char* path, const struct stat& old, const Temporaries& temporaries)
{
    std::string list;
    if (!readAccessList(path, list))
        return accessNotKept("access list", errno);
    struct stat made {};
    if (::fstat(fd, &made) != 0)
        return ownerNotKept(old.st_uid, errno);
    // Owner and group first: a change of either may clear the set-id bits the mode then sets.
    if (made.st_uid != old.st_uid && ::fchown(fd, old.st_uid, static_cast<gid_t>(-1)) != 0)
        return ownerNotKept(old.st_uid, errno);
    // A group that grants nothing beyond others may give way to the one the new file has.
    if (made.st_gid != old.st_gid && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0 &&
        !(errno == EPERM && groupGrantsNothing(old.st_mode, list)))
        return groupNotKept(old.st_gid, errno);
    setMode(fd, old, temporaries);
    // The list last: it sets the mode's bits for the owner, the group and others too.
    if (setAccessList(fd, list, temporaries) != 0)
        return accessNotKept("access list", errno);
    return "";
}

void keepModeAfterWrite(int fd, mode_t beforeWrite, const struct stat& old, const Temporaries& temporaries)
{
    struct stat written {};
    if (::fstat(fd, &written) == 0 && (written.st_mode & 07777) != (beforeWrite & 07777))
        setMode(fd, old, temporaries);
}

} // namespace filewrite::detail
