#include "ReplaceFile.h"

#include "FilesBeingWritten.h"

#include "filewrite/FileWrite.h"

namespace zolt::host {

bool ReplaceFileWith(const std::string& path, const std::function<bool(int fd)>& write, std::string* reason)
{
    return filewrite::replaceFileWith(path, write, {&CreateFileBeside, &FileWritten}, reason);
}

} // namespace zolt::host
