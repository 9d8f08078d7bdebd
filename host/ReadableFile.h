#pragma once
// Checks the files the headless host reads (scripts, the configuration file) before it runs
// anything, so that a bad path stops it with its reason before any script line has run.

#include <string>

namespace zolt::headless {

// True when path names a file that can be opened for reading and is not a folder; otherwise
// false with the system's reason ("No such file or directory", "Is a directory", ...), or
// "it is not a regular file" for what cannot be opened as one (a socket). The open never
// waits (a fifo with no writer yet passes): a script may come through a pipe, and the
// reader of the configuration file refuses what is not a regular file.
bool CheckReadableFile(const std::string& path, std::string& reason);

} // namespace zolt::headless
