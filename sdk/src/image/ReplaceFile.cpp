#include "ReplaceFile.h"

#include "FilesBeingWritten.h"

#include "filewrite/FileWrite.h"

namespace zolt::host {

bool ReplaceFileWith(const char* path, const std::function<bool(int fd)>& write)
{
    return filewrite::replaceFileWith(path, write, {&CreateFileBeside, &FileWritten});
}

} // namespace zolt::host
