#include "ReplaceFile.h"

#include "FilesBeingWritten.h"
#include "core/SyncedRename.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace zolt::host {

namespace {

std::atomic<ModeSetter> gModeSetter{&::fchmod};

} // namespace

bool ReplaceFileWith(const std::string& path, const std::function<bool(int fd)>& write)
{
    // A path with a zero byte names no file: the system would take the path cut there.
    if (path.find('\0') != std::string::npos) {
        errno = EINVAL;
        return false;
    }
    struct stat old {};
    const bool replacing = ::stat(path.c_str(), &old) == 0;
    // Over an existing file the new one starts no wider than owner-only and the old mode.
    const mode_t created = replacing ? (old.st_mode & 0600) : 0666;
    std::string temporary;
    const int fd = CreateFileBeside(path, created, temporary);
    if (fd < 0)
        return false;
    // Best effort: some file systems refuse a change of mode, and the file is private then.
    if (replacing)
        gModeSetter.load()(fd, old.st_mode & 07777);
    bool ok = false;
    try {
        ok = write(fd) && zolt::Details::syncDescriptor(fd);
    } catch (...) {
        ::close(fd);
        ::unlink(temporary.c_str());
        FileWritten(temporary);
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
    if (!ok)
        ::unlink(temporary.c_str());
    FileWritten(temporary);
    if (!ok) {
        errno = error;
        return false;
    }
    zolt::Details::syncFolderOf(path);
    return true;
}

void SetModeSetterForTests(ModeSetter setter)
{
    gModeSetter.store(setter ? setter : &::fchmod);
}

} // namespace zolt::host
