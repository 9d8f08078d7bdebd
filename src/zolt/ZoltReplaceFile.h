#pragma once
// Replacing a file of the user's (presets) with a new one written whole beside it, by the
// same rules as the host's own saves: a failed or interrupted save leaves the old file as
// it was, a new file is an ordinary one (0666 less the umask), and the file written is
// never readable by more users than the file it replaces.

#include <functional>
#include <string>

// Writes a new file beside `path` (CreateTempFileIn: a name of its own, removed when the
// host is stopped) through `write`, flushes it to the disk, renames it over `path` and
// flushes the folder, so that a power cut leaves the old or the new file whole. Over an
// existing file the new one is made readable by its owner alone (never more than the old
// file allows) and then given the old file's mode, best effort: a file system that
// refuses keeps the narrower mode. `write` returns false with errno set when it fails; a
// `write` that throws has its file closed and removed before the exception goes on.
// True, or false with errno set: the file at `path` is left as it was and the new file
// removed.
bool ReplaceUserFile(const std::string& path, const std::function<bool(int fd)>& write);

// Writes the whole text to fd (a writer for ReplaceUserFile); false with errno set.
bool WriteAll(int fd, const std::string& text);
