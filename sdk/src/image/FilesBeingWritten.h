#pragma once
// The files the host is writing beside their final names (images, scene files, the
// configuration file), each under a new name of its own that is renamed over the final
// one when it is whole. A host stopped by a signal removes them, so that no half-written
// file is left behind; from then on no new one is made.

#include <sys/types.h>

#include <string>

namespace zolt::host {

// Creates path exclusively for writing (never through a link) with the mode, and records
// it. The descriptor, or -1 with errno set: EEXIST when the name is taken, ECANCELED once
// RemoveFilesBeingWritten has run.
int CreateFileBeingWritten(const std::string& path, mode_t mode);

// Creates a new file beside `path` (filewrite::createBeside: "<path>.XXXXXX", never a
// name that exists, so no file of the user's is replaced or removed) with the mode (less
// the umask), recorded as above; its name goes to `temporary`. The descriptor, or -1 with
// errno set (ECANCELED once RemoveFilesBeingWritten has run).
int CreateFileBeside(const char* path, mode_t mode, std::string& temporary);

// The recorded file has been renamed to its final name or removed: it is no longer recorded.
void FileWritten(const std::string& path);

// Removes every recorded file and makes CreateFileBeingWritten refuse from then on: the
// process is about to end. Takes a lock, so it runs in an ordinary thread, not in a
// signal handler.
void RemoveFilesBeingWritten();

} // namespace zolt::host
