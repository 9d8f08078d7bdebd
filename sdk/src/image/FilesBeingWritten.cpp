#include "FilesBeingWritten.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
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

int CreateFileBeside(const std::string& path, mode_t mode, std::string& temporary)
{
    constexpr std::size_t LongestStem = 200;
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string stem = path.substr(0, nameStart + std::min(path.size() - nameStart, LongestStem));
    static std::atomic<unsigned> counter{0};
    static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::uint64_t seed = static_cast<std::uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull ^
                               static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::uint64_t bits = seed + counter.fetch_add(1) * 0xBF58476D1CE4E5B9ull;
        std::string suffix(6, 'a');
        for (char& c : suffix) {
            c = Letters[bits % (sizeof Letters - 1)];
            bits /= sizeof Letters - 1;
        }
        temporary = stem + "." + suffix;
        const int fd = CreateFileBeingWritten(temporary, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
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
