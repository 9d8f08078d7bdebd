#include "zolt/ZoltReplaceFile.h"

#include <string>

#include "filewrite/FileWrite.h"
#include "zolt/ZoltTempFiles.h"

namespace {

// The folder part of a path ("." for a bare file name).
std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The extension of the path's file name, without its dot; the new file beside it takes it.
std::string extensionOf(const std::string& path)
{
    const size_t dot = path.find_last_of("./");
    return dot == std::string::npos || path[dot] == '/' ? std::string() : path.substr(dot + 1);
}

int createUserTemporary(const char* path, mode_t mode, std::string& temporary)
{
    return CreateTempFileIn(folderOf(path), extensionOf(path).c_str(), mode, temporary);
}

} // namespace

bool ReplaceUserFile(const std::string& path, const std::function<bool(int fd)>& write, std::string* reason)
{
    return filewrite::replaceFileWith(path, write, {&createUserTemporary, &TempFileRenamed}, reason);
}
