#pragma once
// A record of the files a process is writing beside their final names, each under a new
// name of its own that is renamed over the final one when it is whole. A process stopped
// by a signal removes them (removeRecorded), so that no half-written file is left behind;
// from then on no new one is made. One record per binary: the SDK, the host, the plug-in
// and the packer each link their own copy of this library.

#include <sys/types.h>

#include <string>

#include "filewrite/FileWrite.h"

namespace filewrite {

// Creates path exclusively for writing (never through a link) with the mode, and records
// it. The descriptor, or -1 with errno set: EEXIST when the name is taken, ECANCELED once
// removeRecorded has run.
int createRecorded(const std::string& path, mode_t mode);

// Creates a new file beside `path` as createBeside does and records it; its name goes to
// `temporary`. The descriptor, or -1 with errno set (ECANCELED once removeRecorded has run).
int createRecordedBeside(const char* path, mode_t mode, std::string& temporary);

// The recorded file has been renamed to its final name or removed: it is no longer recorded.
void forgetRecorded(const std::string& path);

// Removes every recorded file and makes the creations above refuse from then on: the
// process is about to end. Takes a lock, so it runs in an ordinary thread, not in a
// signal handler.
void removeRecorded();

// Temporaries for replaceFileWith whose new files are made by createRecordedBeside and
// forgotten by forgetRecorded.
Temporaries recordedTemporaries();

} // namespace filewrite
