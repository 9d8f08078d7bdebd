/*
 * Tests whether a path can be opened for reading and is not a folder, and reports the reason text
 * when it cannot.
 */
#include "ReadableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "filewrite/FileWrite.h"

namespace zolt::headless {

bool CheckReadableFile(const std::string& path, std::string& reason)
{
    // Non-blocking: a fifo with no writer yet is not waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        reason = filewrite::openToReadFailure(path, errno);
        return false;
    }
    struct stat status {};
    const bool statted = ::fstat(fd, &status) == 0;
    // errno is read here, before close can overwrite it; a folder opens successfully, so it is
    // still failed with EISDIR.
    const int error = statted ? (S_ISDIR(status.st_mode) ? EISDIR : 0) : errno;
    ::close(fd);
    if (error != 0) {
        reason = std::strerror(error);
        return false;
    }
    return true;
}

} // namespace zolt::headless
