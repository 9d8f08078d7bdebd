/*
 * Checks a path for a zero byte, and writes a buffer whole to a descriptor by looping over short
 * writes and interruptions.
 */
#include "filewrite/FileWrite.h"

#include <unistd.h>

#include <cerrno>

namespace filewrite {

bool holdsZeroByte(const std::string& path)
{
    return path.find('\0') != std::string::npos;
}

bool writeAll(int fd, const void* data, std::size_t size)
{
    const char* next = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t count = ::write(fd, next, size);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            // A write of zero bytes with bytes left would loop without progress, so it fails
            // instead, with EIO since the system set no errno.
            if (count == 0)
                errno = EIO;
            return false;
        }
        next += count;
        size -= static_cast<std::size_t>(count);
    }
    return true;
}

bool writeAll(int fd, const std::string& text)
{
    return writeAll(fd, text.data(), text.size());
}

} // namespace filewrite
