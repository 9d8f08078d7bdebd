#pragma once
// Reading a whole file, and writing one so that a failed write leaves the file as it was.

#include <string>

namespace zolt {
namespace Details {

// The bytes of a regular file; false with the reason when it cannot be read: the system's
// ("Is a directory" for a folder), "it is not a regular file" for anything else that is no
// regular file (a fifo, device or socket is refused at once, never waited on), or "the path
// holds a zero byte" for such a path (which names no file).
bool readFile(const std::string& path, std::string& text, std::string& reason);

// Replaces the file at `path` with one that holds text, written whole beside it
// (ReplaceFile.h: a name of its own removed when a signal stops the host, never readable
// by more users than the old file, which gives it its owner, group, mode and access list,
// flushed to the disk before the rename). A symbolic link, anything else that is not a
// regular file, a file the host may not write and one whose owner, group or list the new
// file could not keep is refused (filewrite::replaceFileWith). On failure gives the reason
// (the refusal's, or the system's); path is left untouched and no new file is left.
bool replaceFile(const std::string& path, const std::string& text, std::string& reason);

} // namespace Details
} // namespace zolt
