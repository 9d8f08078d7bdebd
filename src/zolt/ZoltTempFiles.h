#pragma once
// Temporary files of the automatic export: the temporary folder + "/zoltpvx" + six
// characters + "." + the extension, created exclusively so that no existing file is ever
// taken over. The temporary folder is $TMPDIR when it is set, else "/tmp".

#include <string>

// The folder temporary files go to: $TMPDIR without trailing '/' when it is set and not
// empty, else "/tmp".
std::string TempFolder();

// Creates a new empty file in the temporary folder and returns its path; the file keeps
// the name reserved until it is overwritten or removed. Empty when no file can be created.
// A name not removed with DeleteTempFile is removed when the process exits.
std::string GetTempName(const char* extension);
// The same in another folder.
std::string GetTempNameIn(const std::string& folder, const char* extension);

// Makes sure a temporary path still names a regular file of this user before it is
// written: a name that has gone (a failed save removes its file) is created again
// exclusively. False when anything else holds the name (a link, a folder, another user's
// file); it is then left alone and must not be written.
bool ReclaimTempFile(const std::string& path);

// Removes a file: 0 when removed, -1 otherwise.
int DeleteTempFile(const char* path);

// Removes every file GetTempName made that is still there (run at exit).
void RemoveLeftTempFiles();
