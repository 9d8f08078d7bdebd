#include "filewrite/FilesBeingWritten.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>

namespace filewrite {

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

// Makes a file with `make` under the lock and records its name, `path` once made: a file
// is either recorded before a stop removes the recorded ones, or never made.
template <typename Make>
int createWith(const std::string& path, Make make)
{
    Record& files = record();
    std::lock_guard<std::mutex> lock(files.mutex);
    if (files.stopping) {
        errno = ECANCELED;
        return -1;
    }
    const int fd = make();
    if (fd >= 0)
        files.paths.insert(path);
    return fd;
}

} // namespace

int createRecorded(const std::string& path, mode_t mode)
{
    return createWith(path, [&] {
        return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    });
}

int createRecordedBeside(const char* path, mode_t mode, std::string& temporary)
{
    return createWith(temporary, [&] { return createBeside(path, mode, temporary); });
}

void forgetRecorded(const std::string& path)
{
    Record& files = record();
    std::lock_guard<std::mutex> lock(files.mutex);
    files.paths.erase(path);
}

void removeRecorded()
{
    Record& files = record();
    std::lock_guard<std::mutex> lock(files.mutex);
    files.stopping = true;
    for (const std::string& path : files.paths)
        ::unlink(path.c_str());
    files.paths.clear();
}

Temporaries recordedTemporaries()
{
    return {&createRecordedBeside, &forgetRecorded};
}

} // namespace filewrite
