#include "FilesBeingWritten.h"

#include "filewrite/FilesBeingWritten.h"

namespace zolt::host {

// The record is filewrite's: the SDK links its own copy of that library, so the host's
// files have a record of their own.

int CreateFileBeingWritten(const std::string& path, mode_t mode)
{
    return filewrite::createRecorded(path, mode);
}

int CreateFileBeside(const char* path, mode_t mode, std::string& temporary)
{
    return filewrite::createRecordedBeside(path, mode, temporary);
}

void FileWritten(const std::string& path)
{
    filewrite::forgetRecorded(path);
}

void RemoveFilesBeingWritten()
{
    filewrite::removeRecorded();
}

} // namespace zolt::host
