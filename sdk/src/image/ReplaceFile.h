#pragma once
// Replacing a file with a new one written whole beside it (images, scene files, the
// configuration file): a failed or interrupted save leaves the old file as it was, and the
// new file is never readable by more users than the file it replaces.

#include <sys/types.h>

#include <functional>
#include <string>

namespace zolt::host {

// Writes a new file beside `path` (CreateFileBeside: a name of its own, removed when a
// signal stops the host) through `write`, flushes it to the disk, renames it over `path`
// and flushes the folder, so that a power cut leaves the old or the new file whole.
// Over an existing file the new one is made readable by its owner alone (never more than
// the old file allows) and then given the old file's mode; a file system that refuses
// that keeps the narrower mode and the save still succeeds. A new name gets 0666 less the
// umask. `write` returns false with errno set when it fails; a `write` that throws has
// the new file closed and removed before the exception goes on. True, or false with
// errno set: the file at `path` is left as it was and the new file removed. A path with
// a zero byte (which names no file) is refused with EINVAL, nothing written.
bool ReplaceFileWith(const std::string& path, const std::function<bool(int fd)>& write);

// The call that gives the new file the old file's mode: ::fchmod, unless a test sets
// another to see the new file before its mode changes or to make the change fail.
// nullptr sets ::fchmod again.
using ModeSetter = int (*)(int fd, mode_t mode);
void SetModeSetterForTests(ModeSetter setter);

} // namespace zolt::host
