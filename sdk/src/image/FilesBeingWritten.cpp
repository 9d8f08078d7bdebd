#include "FilesBeingWritten.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>

namespace zolt::host {

namespace {

// Never destroyed: a signal may stop the process while static objects are destroyed.
struct Record {
    std::mutex mutex;
    std::set<std::string> paths;
    bool stopping = false;
};

Record& record()
{
    static Record* instance = new Record();
    return *instance;
}

} // namespace

int CreateFileBeingWritten(const std::string& path, mode_t mode)
{
    Record& files = record();
    // Creating under the lock means a file is either recorded before a stop removes the
    // recorded ones, or never made.
    std::lock_guard<std::mutex> lock(files.mutex);
    if (files.stopping) {
        errno = ECANCELED;
        return -1;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0)
        files.paths.insert(path);
    return fd;
}

void FileWritten(const std::string& path)
{
    Record& files = record();
    std::lock_guard<std::mutex> lock(files.mutex);
    files.paths.erase(path);
}

void RemoveFilesBeingWritten()
{
    Record& files = record();
    std::lock_guard<std::mutex> lock(files.mutex);
    files.stopping = true;
    for (const std::string& path : files.paths)
        ::unlink(path.c_str());
    files.paths.clear();
}

} // namespace zolt::host
