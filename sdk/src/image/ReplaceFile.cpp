#include "ReplaceFile.h"

#include "FilesBeingWritten.h"

#include "filewrite/FileWrite.h"

#include <sys/stat.h>

#include <atomic>

namespace zolt::host {

namespace {

std::atomic<ModeSetter> gModeSetter{&::fchmod};

} // namespace

bool ReplaceFileWith(const std::string& path, const std::function<bool(int fd)>& write, std::string* reason)
{
    return filewrite::replaceFileWith(path, write, {&CreateFileBeside, &FileWritten, gModeSetter.load()}, reason);
}

void SetModeSetterForTests(ModeSetter setter)
{
    gModeSetter.store(setter ? setter : &::fchmod);
}

} // namespace zolt::host
