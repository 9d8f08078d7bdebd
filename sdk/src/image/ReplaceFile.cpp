/*
 * Keeps the process-wide mode and access-list setters that tests can swap. It passes them to
 * filewrite::replaceFileWith together with the host's callbacks for creating the new file and for
 * marking it written. The setters are atomics, so a swap and a replacement running at the same
 * time each see a whole pointer.
 */
#include "ReplaceFile.h"

#include "FilesBeingWritten.h"

#include "filewrite/FileWrite.h"

#include <sys/stat.h>

#include <atomic>

namespace zolt::host {

namespace {

std::atomic<ModeSetter> gModeSetter{&::fchmod};
std::atomic<AccessListSetter> gAccessListSetter{nullptr}; // none: filewrite's own ::fsetxattr

} // namespace

bool ReplaceFileWith(const std::string& path, const std::function<bool(int fd)>& write, std::string* reason)
{
    filewrite::Temporaries temporaries{&CreateFileBeside, &FileWritten, gModeSetter.load()};
    // With no access-list setter stored, the Temporaries keep their own.
    if (const AccessListSetter setter = gAccessListSetter.load())
        temporaries.setAccessList = setter;
    return filewrite::replaceFileWith(path, write, temporaries, reason);
}

void SetModeSetterForTests(ModeSetter setter)
{
    // Null restores fchmod, so the mode setter is never left null.
    gModeSetter.store(setter ? setter : &::fchmod);
}

void SetAccessListSetterForTests(AccessListSetter setter)
{
    gAccessListSetter.store(setter);
}

} // namespace zolt::host
