#pragma once
// The files the image savers are writing beside their final names. A host stopped by a
// signal removes them, so that no half-written file is left behind; from then on no new
// one is made.

#include <sys/types.h>

#include <string>

namespace zolt::host {

// Creates path exclusively for writing (never through a link) with the mode, and records
// it. The descriptor, or -1 with errno set: EEXIST when the name is taken, ECANCELED once
// RemoveFilesBeingWritten has run.
int CreateFileBeingWritten(const std::string& path, mode_t mode);

// The recorded file has been renamed to its final name or removed: it is no longer recorded.
void FileWritten(const std::string& path);

// Removes every recorded file and makes CreateFileBeingWritten refuse from then on: the
// process is about to end. Takes a lock, so it runs in an ordinary thread, not in a
// signal handler.
void RemoveFilesBeingWritten();

} // namespace zolt::host
