#pragma once
// Temporary files of the automatic export: "/tmp/zoltpvx" + six characters + "." + the
// extension, created exclusively so that no existing file is ever taken over.

#include <string>

// Creates a new empty file and returns its path; the file keeps the name reserved until
// it is overwritten or removed. Empty when no file can be created.
std::string GetTempName(const char* extension);
// The same in another folder than "/tmp".
std::string GetTempNameIn(const std::string& folder, const char* extension);

// Removes a file: 0 when removed, -1 otherwise.
int DeleteTempFile(const char* path);
