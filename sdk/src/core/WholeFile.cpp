#include "WholeFile.h"

#include "ReplaceFile.h"

#include "filewrite/FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace zolt {
namespace Details {

namespace {

// A path with a zero byte names no file: it is refused with its reason.
bool holdsZeroByte(const std::string& path, std::string& reason)
{
    if (!filewrite::holdsZeroByte(path))
        return false;
    reason = filewrite::pathWithZeroByteReason;
    return true;
}

} // namespace

bool readFile(const std::string& path, std::string& text, std::string& reason)
{
    if (holdsZeroByte(path, reason))
        return false;
    // Non-blocking, so that opening a fifo or device does not wait; it is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        reason = filewrite::openToReadFailure(path, errno);
        return false;
    }
    struct stat status {};
    bool ok = ::fstat(fd, &status) == 0;
    if (ok && !S_ISREG(status.st_mode)) {
        ::close(fd);
        reason = S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : filewrite::notRegularFileToReadReason;
        return false;
    }
    std::string bytes;
    char buffer[8192];
    while (ok) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            ok = count == 0;
            break;
        }
        bytes.append(buffer, static_cast<size_t>(count));
    }
    if (!ok)
        reason = std::strerror(errno);
    ::close(fd);
    if (ok)
        text = std::move(bytes);
    return ok;
}

bool replaceFile(const std::string& path, const std::string& text, std::string& reason)
{
    return zolt::host::ReplaceFileWith(path, [&text](int fd) { return filewrite::writeAll(fd, text); }, &reason);
}

} // namespace Details
} // namespace zolt
