#include "zolt/ZoltReplaceFile.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ParvexHelpers.h"
#include "zolt/ZoltTempFiles.h"

namespace {

// Flushes an open file or folder to the disk; false with errno set when that fails.
bool syncToDisk(int fd)
{
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// The folder part of a path ("." for a bare file name).
std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The extension of the path's file name, without its dot; the new file beside it takes it.
std::string extensionOf(const std::string& path)
{
    const size_t dot = path.find_last_of("./");
    return dot == std::string::npos || path[dot] == '/' ? std::string() : path.substr(dot + 1);
}

} // namespace

bool ReplaceUserFile(const std::string& path, const std::function<bool(int fd)>& write)
{
    if (holdsZeroByte(path)) {
        errno = EINVAL;
        return false;
    }
    struct stat old {};
    const bool replacing = ::stat(path.c_str(), &old) == 0;
    // Over an existing file the new one starts no wider than owner-only and the old mode.
    const mode_t created = replacing ? (old.st_mode & 0600) : 0666;
    std::string temporary;
    const int fd = CreateTempFileIn(folderOf(path), extensionOf(path).c_str(), created, temporary);
    if (fd < 0)
        return false;
    // Best effort: some file systems refuse a change of mode, and the file is private then.
    if (replacing)
        ::fchmod(fd, old.st_mode & 07777);
    bool ok = false;
    try {
        ok = write(fd) && syncToDisk(fd);
    } catch (...) {
        ::close(fd);
        DeleteTempFile(temporary.c_str());
        throw;
    }
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        DeleteTempFile(temporary.c_str());
        errno = error;
        return false;
    }
    TempFileRenamed(temporary);
    // The rename itself reaches the disk with its folder.
    const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        syncToDisk(folder);
        ::close(folder);
    }
    return true;
}

bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t count = ::write(fd, text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            if (count == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<size_t>(count);
    }
    return true;
}
