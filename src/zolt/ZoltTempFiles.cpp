#include "zolt/ZoltTempFiles.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <set>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ParvexLog.h"

namespace {

constexpr const char* kFallbackFolder = "/tmp";
// The title of the log entries on the temporary folder: what the files serve.
constexpr const char* kExportTitle = "automatic export";

// The temporary names GetTempName and CreateTempFileIn made that are not removed yet. Never destroyed: the
// registry may remove files until the very end of the process.
struct TempFileLedger {
    std::mutex mutex;
    std::set<std::string> paths;
    bool stopped = false;          // StopTempFiles has run: no new file
    std::set<std::string> logged;  // each problem with the folders is logged once
};

TempFileLedger& ledger()
{
    static TempFileLedger* instance = new TempFileLedger();
    return *instance;
}

// Removes what is left when the process exits or the plug-in's library is unloaded,
// whether or not the registry that owns the files was destroyed before.
struct RemoveLeftTempFilesAtExit {
    ~RemoveLeftTempFilesAtExit() { RemoveLeftTempFiles(); }
} gRemoveLeftTempFilesAtExit;

// A new file "zoltpvxXXXXXX.EXTENSION" (six letters or digits; no dot without an
// extension) in folder, made exclusively with the mode (less the umask) and never through
// a link: its descriptor and name, or -1 with errno set.
int createTempFileIn(const std::string& folder, const char* extension, mode_t mode, std::string& path)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mutex generatorMutex;
    static std::mt19937_64 generator{std::random_device{}()};
    const std::string suffix = extension && *extension ? std::string(".") + extension : std::string();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = folder + "/zoltpvx";
        {
            std::lock_guard<std::mutex> lock(generatorMutex);
            for (int i = 0; i < 6; ++i)
                name += letters[generator() % (sizeof letters - 1)];
        }
        name += suffix;
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            path = name;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

std::string currentFolder()
{
    char folder[PATH_MAX];
    return ::getcwd(folder, sizeof folder) ? std::string(folder) : std::string();
}

// A new file in folder, else in the fallback folder. When folder cannot serve, problem
// names it with the system's reason (and the fallback's, when it cannot serve either).
std::string makeInFolderOrFallback(const std::string& folder, const char* extension, std::string& problem)
{
    std::string name = GetTempNameIn(folder, extension);
    if (!name.empty())
        return name;
    problem = folder + " (" + std::strerror(errno) + ")";
    if (folder == kFallbackFolder)
        return name;
    name = GetTempNameIn(kFallbackFolder, extension);
    if (name.empty())
        problem += std::string(" nor in ") + kFallbackFolder + " (" + std::strerror(errno) + ")";
    return name;
}

} // namespace

std::string TempFolder()
{
    const char* configured = std::getenv("TMPDIR");
    std::string folder = configured ? configured : "";
    if (folder.empty())
        return kFallbackFolder;
    if (folder[0] != '/')
        folder = currentFolder() + "/" + folder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string GetTempName(const char* extension)
{
    const std::string folder = TempFolder();
    std::string name;
    std::string problem;
    {
        TempFileLedger& files = ledger();
        std::lock_guard<std::mutex> lock(files.mutex);
        if (files.stopped)
            return {};
        name = makeInFolderOrFallback(folder, extension, problem);
        if (!name.empty())
            files.paths.insert(name);
        if (!problem.empty() && !files.logged.insert(problem).second)
            problem.clear();
    }
    if (problem.empty())
        return name;
    if (name.empty())
        ParvexLog().Error("no temporary file can be made in " + problem + "; outputs have no automatic export",
            kExportTitle);
    else
        ParvexLog().Info("the temporary folder " + problem + " cannot be used; temporary files go to " +
                kFallbackFolder, kExportTitle);
    return name;
}

std::string GetTempNameIn(const std::string& folder, const char* extension)
{
    std::string name;
    const int fd = createTempFileIn(folder, extension, 0600, name);
    if (fd < 0)
        return {};
    ::close(fd);
    return name;
}

int CreateTempFileIn(const std::string& folder, const char* extension, mode_t mode, std::string& path)
{
    TempFileLedger& files = ledger();
    // Made under the lock, so that a stop removes the file or no file is made.
    std::lock_guard<std::mutex> lock(files.mutex);
    if (files.stopped) {
        errno = ECANCELED;
        return -1;
    }
    const int fd = createTempFileIn(folder, extension, mode, path);
    if (fd >= 0)
        files.paths.insert(path);
    return fd;
}

void TempFileRenamed(const std::string& path)
{
    TempFileLedger& files = ledger();
    std::lock_guard<std::mutex> lock(files.mutex);
    files.paths.erase(path);
}

bool ReclaimTempFile(const std::string& path)
{
    if (path.empty())
        return false;
    TempFileLedger& files = ledger();
    // Under the ledger's lock, so that a stop never misses a name made again.
    std::lock_guard<std::mutex> lock(files.mutex);
    if (files.stopped)
        return false;
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0)
        return S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
    if (errno != ENOENT)
        return false;
    // O_EXCL fails on any name that exists again by now, a dangling link included.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

int DeleteTempFile(const char* path)
{
    if (!path)
        return -1;
    {
        TempFileLedger& files = ledger();
        std::lock_guard<std::mutex> lock(files.mutex);
        files.paths.erase(path);
    }
    return ::unlink(path) == 0 ? 0 : -1;
}

void RemoveLeftTempFiles()
{
    TempFileLedger& files = ledger();
    std::lock_guard<std::mutex> lock(files.mutex);
    for (const std::string& path : files.paths)
        ::unlink(path.c_str());
    files.paths.clear();
}

void StopTempFiles()
{
    {
        TempFileLedger& files = ledger();
        std::lock_guard<std::mutex> lock(files.mutex);
        files.stopped = true;
    }
    // No name is made from here on, so every one left is removed.
    RemoveLeftTempFiles();
}
