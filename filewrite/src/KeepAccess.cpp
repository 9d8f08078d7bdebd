#include "KeepAccess.h"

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

} // namespace

std::string accessNotKept(const std::string& what, int error)
{
    std::string reason = "the new file cannot keep the file's " + what + ": " + std::strerror(error);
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
        return accessNotKept("owner " + std::to_string(target.st_uid), EPERM);
    }
    // A new file in a folder with the set-group-id bit takes the folder's group, which needs
    // no change then.
    struct stat folder {};
    const bool folderGives = ::stat(folderOf(path).c_str(), &folder) == 0 && (folder.st_mode & S_ISGID) != 0 &&
                             folder.st_gid == target.st_gid;
    if (!memberOf(target.st_gid) && !folderGives) {
        error = EPERM;
        return accessNotKept("group " + std::to_string(target.st_gid), EPERM);
    }
    return "";
}

std::string keepAccess(int fd, const char* path, const struct stat& old, const Temporaries& temporaries)
{
    std::string list;
    if (!readAccessList(path, list))
        return accessNotKept("access list", errno);
    struct stat made {};
    if (::fstat(fd, &made) != 0) {
        const int error = errno;
        return accessNotKept("owner " + std::to_string(old.st_uid), error);
    }
    // Owner and group first: a change of either may clear the set-id bits the mode then sets.
    if (made.st_uid != old.st_uid && ::fchown(fd, old.st_uid, static_cast<gid_t>(-1)) != 0) {
        const int error = errno;
        return accessNotKept("owner " + std::to_string(old.st_uid), error);
    }
    if (made.st_gid != old.st_gid && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
        const int error = errno;
        return accessNotKept("group " + std::to_string(old.st_gid), error);
    }
    // Best effort: some file systems refuse a change of mode, and the file is private then.
    if (temporaries.setMode)
        temporaries.setMode(fd, old.st_mode & 07777);
    else
        ::fchmod(fd, old.st_mode & 07777);
    // The list last: it sets the mode's bits for the owner, the group and others too.
    if (setAccessList(fd, list, temporaries) != 0)
        return accessNotKept("access list", errno);
    return "";
}

} // namespace filewrite::detail
