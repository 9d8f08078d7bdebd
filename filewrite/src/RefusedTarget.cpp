#include "filewrite/FileWrite.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace filewrite {

std::string refusedTarget(const std::string& path, int& error)
{
    error = 0;
    if (holdsZeroByte(path)) {
        error = EINVAL;
        return pathWithZeroByteReason;
    }
    struct stat target {};
    if (::lstat(path.c_str(), &target) != 0 || S_ISREG(target.st_mode))
        return "";
    if (S_ISDIR(target.st_mode)) {
        error = EISDIR;
        return std::strerror(EISDIR);
    }
    error = EEXIST;
    return S_ISLNK(target.st_mode) ? symbolicLinkReason : notRegularFileReason;
}

} // namespace filewrite
