#pragma once
// Reading a whole file, and writing one so that a failed write leaves the file as it was.

#include <string>

namespace zolt {
namespace Details {

// The bytes of the file; false with the system's reason when it cannot be read, a folder
// included, or "the path holds a zero byte" for such a path (which names no file).
bool readFile(const std::string& path, std::string& text, std::string& reason);

// Replaces the file at `path` with one that holds text, written whole beside it
// (ReplaceFile.h: a name of its own removed when a signal stops the host, never readable
// by more users than the old file, which gives it its mode, flushed to the disk before
// the rename). On failure gives the system's reason (or "the path holds a zero byte");
// path is left untouched and no new file is left.
bool replaceFile(const std::string& path, const std::string& text, std::string& reason);

} // namespace Details
} // namespace zolt
