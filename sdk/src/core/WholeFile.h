#pragma once
// Reading a whole file, and writing one so that a failed write leaves the file as it was.

#include <string>

namespace zolt {
namespace Details {

// The bytes of the file; false with the system's reason when it cannot be read, a folder included.
bool readFile(const std::string& path, std::string& text, std::string& reason);

// Writes text to a new file beside `path` (FilesBeingWritten.h: a name of its own that
// no existing file has, removed when a signal stops the host), with the mode of the file
// it replaces, flushes it to the disk and renames it over `path`, then flushes the folder
// (SyncedRename.h): a power cut leaves the old or the new file whole. On failure removes
// the new file and gives the system's reason (path left untouched).
bool replaceFile(const std::string& path, const std::string& text, std::string& reason);

} // namespace Details
} // namespace zolt
