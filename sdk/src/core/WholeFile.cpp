#include "WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <utility>

namespace zolt {
namespace Details {

bool readFile(const std::string& path, std::string& text, std::string& reason)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    struct stat status {};
    bool ok = ::fstat(fd, &status) == 0;
    if (ok && S_ISDIR(status.st_mode)) {
        errno = EISDIR;
        ok = false;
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

bool replaceFile(const std::string& path, const std::string& temporary, const std::string& text,
    std::string& reason)
{
    errno = 0;
    bool written = false;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (out)
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        written = static_cast<bool>(out);
    }
    if (written && std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    const int error = errno;
    std::remove(temporary.c_str());
    reason = error != 0 ? std::strerror(error) : "the write failed";
    return false;
}

} // namespace Details
} // namespace zolt
