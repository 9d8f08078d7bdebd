#include "filewrite/FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "KeepAccess.h"

namespace filewrite {

namespace {

// The errno that refuses the process the write of the regular file at `path`, or 0 when it
// may write it. A file none of whose write bits is set is read-only for everyone, as the
// user meant it: refused even to the superuser, whom the system lets write any file. For the
// rest the system judges with the process's effective ids: the write bit of the owner when
// the process owns the file, else of its group, else of others, an access list that narrows
// them, and a read-only file system. Another failure of the check (the file gone meanwhile)
// is left to the write, which then fails with its own reason.
int writeRefusal(const std::string& path, const struct stat& target)
{
    if ((target.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return EACCES;
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0)
        return 0;
    return errno == EACCES || errno == EPERM || errno == EROFS ? errno : 0;
}

} // namespace

std::string refusedTarget(const std::string& path, int& error)
{
    error = 0;
    if (holdsZeroByte(path)) {
        error = EINVAL;
        return pathWithZeroByteReason;
    }
    struct stat target {};
    if (::lstat(path.c_str(), &target) != 0)
        return "";
    if (S_ISREG(target.st_mode)) {
        error = writeRefusal(path, target);
        return error == 0 ? detail::ownershipRefusal(path, target, error) : std::strerror(error);
    }
    if (S_ISDIR(target.st_mode)) {
        error = EISDIR;
        return std::strerror(EISDIR);
    }
    error = EEXIST;
    return S_ISLNK(target.st_mode) ? symbolicLinkReason : notRegularFileReason;
}

} // namespace filewrite
