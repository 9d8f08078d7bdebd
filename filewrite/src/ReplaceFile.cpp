#include "filewrite/FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "FolderOf.h"
#include "KeepAccess.h"

namespace filewrite {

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

// Flushes the folder that holds `path`, so that a rename in it is on the disk. A folder
// that cannot be opened or flushed (some file systems refuse it) is no failure: the file
// itself is already whole on the disk.
void syncFolderOf(const std::string& path)
{
    const int fd = ::open(detail::folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    syncToDisk(fd);
    ::close(fd);
}

} // namespace

int createBeside(const char* path, mode_t mode, std::string& temporary)
{
    constexpr std::size_t LongestStem = 200;
    const std::string target = path;
    const std::size_t slash = target.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string stem = target.substr(0, nameStart + std::min(target.size() - nameStart, LongestStem));
    static std::atomic<unsigned> counter{0};
    static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::uint64_t seed = static_cast<std::uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull ^
                               static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::uint64_t bits = seed + counter.fetch_add(1) * 0xBF58476D1CE4E5B9ull;
        std::string suffix(6, 'a');
        for (char& c : suffix) {
            c = Letters[bits % (sizeof Letters - 1)];
            bits /= sizeof Letters - 1;
        }
        temporary = stem + "." + suffix;
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

Temporaries besideTemporaries()
{
    return {&createBeside, {}};
}

namespace {

// The replacement, once refusedTarget has found nothing or a regular file at path. False
// with errno set, and in `refusal` the reason when the new file cannot keep what gives the
// old one its access.
bool replaceRegularFile(const char* path, const std::function<bool(int fd)>& write, const Temporaries& temporaries,
    std::string& refusal)
{
    struct stat old {};
    const bool replacing = ::lstat(path, &old) == 0;
    // Over an existing file the new one starts no wider than owner-only and the old mode.
    const mode_t created = replacing ? (old.st_mode & 0600) : 0666;
    std::string temporary;
    const int fd = temporaries.create(path, created, temporary);
    if (fd < 0)
        return false;
    auto removeTemporary = [&] {
        ::unlink(temporary.c_str());
        if (temporaries.forget)
            temporaries.forget(temporary);
    };
    // Before a byte is written, so that a refusal writes nothing.
    struct stat beforeWrite {};
    if (replacing) {
        refusal = detail::keepAccess(fd, path, old, temporaries);
        if (!refusal.empty()) {
            const int error = errno;
            ::close(fd);
            removeTemporary();
            errno = error;
            return false;
        }
        ::fstat(fd, &beforeWrite);
    }
    bool ok = false;
    try {
        ok = write(fd);
        // The set-id bits the write cleared come back before the flush, which keeps them too.
        if (ok && replacing)
            detail::keepModeAfterWrite(fd, beforeWrite.st_mode, old, temporaries);
        ok = ok && syncToDisk(fd);
    } catch (...) {
        ::close(fd);
        removeTemporary();
        throw;
    }
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && std::rename(temporary.c_str(), path) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        removeTemporary();
        errno = error;
        return false;
    }
    if (temporaries.forget)
        temporaries.forget(temporary);
    syncFolderOf(path);
    return true;
}

} // namespace

bool replaceFileWith(const std::string& path, const std::function<bool(int fd)>& write,
    const Temporaries& temporaries, std::string* reason)
{
    int error = 0;
    std::string refusal = refusedTarget(path, error);
    if (refusal.empty()) {
        if (replaceRegularFile(path.c_str(), write, temporaries, refusal))
            return true;
        error = errno;
        if (refusal.empty())
            refusal = std::strerror(error);
    }
    if (reason)
        *reason = refusal;
    errno = error;
    return false;
}

} // namespace filewrite
