/*
 * Words why a reader's open failed, for reporting.
 */
#include "filewrite/FileWrite.h"

#include <sys/stat.h>

#include <cstring>

namespace filewrite {

std::string openToReadFailure(const std::string& path, int error)
{
    struct stat status {};
    // A folder, or a path that cannot be looked at, keeps the system's text for `error`.
    if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode))
        return notRegularFileToReadReason;
    return std::strerror(error);
}

} // namespace filewrite
