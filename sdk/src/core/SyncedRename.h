#pragma once
// Replacing a file so that a power cut leaves the old or the new file whole: the new
// bytes reach the disk before the rename, and the rename reaches the disk after it.
// Header-only, so that every part of the host (the image savers included) can use it.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace zolt {
namespace Details {

// The folder part of a path ("." for a bare file name, "/" for a file at the root).
inline std::string folderOfPath(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Flushes an open file's bytes to the disk; false with errno set when that fails.
inline bool syncDescriptor(int fd)
{
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// Flushes the folder that holds `path`, so that a rename in it is on the disk. Folders
// that cannot be opened or flushed (some file systems refuse it) are no failure: the
// file itself is already whole on the disk.
inline void syncFolderOf(const std::string& path)
{
    const int fd = ::open(folderOfPath(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    syncDescriptor(fd);
    ::close(fd);
}

} // namespace Details
} // namespace zolt
