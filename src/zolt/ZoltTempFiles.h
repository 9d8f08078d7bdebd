#pragma once
// Temporary files of the automatic export: the temporary folder + "/zoltpvx" + six
// characters + "." + the extension, created exclusively so that no existing file is ever
// taken over. Files of the user's (presets) are written under such a name beside their
// final one. The temporary folder is $TMPDIR when it is set, else "/tmp"; when no file
// can be made in $TMPDIR, "/tmp" serves instead.

#include <sys/types.h>

#include <string>

// The folder temporary files go to first: $TMPDIR made absolute (against the current
// folder) and without trailing '/' when it is set and not empty, else "/tmp".
std::string TempFolder();

// Creates a new empty file in the temporary folder and returns its path; the file keeps
// the name reserved until it is overwritten or removed. When no file can be made in
// $TMPDIR (a folder that is missing, no folder, or cannot be written) the file goes to
// "/tmp", with a log entry that says why. Empty when no file can be made there either
// (logged as an error: that output has no automatic export), or once StopTempFiles has
// run. A name not removed with DeleteTempFile is removed when the process exits.
std::string GetTempName(const char* extension);
// The same in another folder, without a fallback or a record of the name; empty with
// errno set when no file can be created.
std::string GetTempNameIn(const std::string& folder, const char* extension);

// A new file of the same name pattern in a folder, for writing a file of the user's there
// under a name of its own before it is renamed to its final name: never an existing
// file. It is made with the mode less the umask (temporary files of the automatic export
// are 0600). Recorded like GetTempName's files (removed at exit or when the host is
// stopped by a signal) until TempFileRenamed or DeleteTempFile. The open descriptor, its
// path in `path`; -1 with errno set when no file can be made (ECANCELED once
// StopTempFiles has run).
int CreateTempFileIn(const std::string& folder, const char* extension, mode_t mode, std::string& path);
// The file of CreateTempFileIn has been renamed to its final name: it is no longer
// recorded (and is not removed).
void TempFileRenamed(const std::string& path);

// Makes sure a temporary path still names a regular file of this user before it is
// written: a name that has gone (a failed save removes its file) is created again
// exclusively. False when anything else holds the name (a link, a folder, another user's
// file), or once StopTempFiles has run; it is then left alone and must not be written.
bool ReclaimTempFile(const std::string& path);

// Removes a file: 0 when removed, -1 otherwise.
int DeleteTempFile(const char* path);

// Removes every file GetTempName and CreateTempFileIn made that is still there (run at
// exit and when the module is unloaded).
void RemoveLeftTempFiles();

// Removes every file GetTempName and CreateTempFileIn made that is still there and makes
// no new one from then on: the host is stopped by a signal and the process ends. Safe
// while other threads of the plug-in still make, write or remove temporary files.
void StopTempFiles();
