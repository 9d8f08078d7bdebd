#pragma once
// Replacing a file with a new one written whole beside it (images, scene files, the
// configuration file): filewrite::replaceFileWith with the host's own new files.

#include <sys/types.h>

#include <functional>
#include <string>

namespace zolt::host {

// filewrite::replaceFileWith through CreateFileBeside: the new file, "<path>.XXXXXX", is
// removed when a signal stops the host, and keeps the old file's owner, group, mode and
// access list. A path with a zero byte, a symbolic link, anything else that is not a
// regular file, a file the host may not write and one whose owner, group or list the new
// file could not keep are refused (filewrite::replaceFileWith). True, or false with errno
// set and the reason to report in `reason` when given.
bool ReplaceFileWith(const std::string& path, const std::function<bool(int fd)>& write, std::string* reason = nullptr);

// The call that gives the new file the old file's mode (filewrite::Temporaries::setMode)
// in every later ReplaceFileWith: ::fchmod, unless a test hands in another to see the new
// file before its mode changes or to make the change fail. nullptr sets ::fchmod again.
using ModeSetter = int (*)(int fd, mode_t mode);
void SetModeSetterForTests(ModeSetter setter);

// The call that gives the new file the old file's access list
// (filewrite::Temporaries::setAccessList) in every later ReplaceFileWith: ::fsetxattr, unless
// a test hands in another to make it fail. nullptr sets ::fsetxattr again.
using AccessListSetter = int (*)(int fd, const std::string& list);
void SetAccessListSetterForTests(AccessListSetter setter);

} // namespace zolt::host
