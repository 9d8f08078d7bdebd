/*
 * Reads input files whole and replaces the output file. Each system failure becomes an
 * InputPathError or PackError whose message is the path followed by the system's reason. A
 * FileDescriptor owns each opened file, so every throw on the read path closes it. Writing goes
 * through filewrite::replaceFileWith with the temporaries recorded for signal handling.
 */
#include "PackFiles.h"

#include "PackError.h"
#include "SignalStop.h"

#include "filewrite/FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pvx::pack {

namespace {

std::string reason(int error)
{
    return std::strerror(error);
}

// Closes the descriptor when it leaves scope, so each throw in readInputFile closes the file;
// copying is deleted so two owners never close one descriptor.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : mFd(fd) {}
    ~FileDescriptor()
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return mFd; }

private:
    int mFd;
};

} // namespace

std::string readInputFile(const std::string& path)
{
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        throw InputPathError(path + ": " + reason(errno));
    struct stat status{};
    if (::fstat(file.get(), &status) != 0)
        throw InputPathError(path + ": " + reason(errno));
    // Opening a folder read-only can succeed, so fstat catches it and the EISDIR text is reported.
    if (S_ISDIR(status.st_mode))
        throw InputPathError(path + ": " + reason(EISDIR));
    std::string text;
    char buffer[65536];
    for (;;)
    {
        const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count < 0)
        {
            // A read interrupted by a signal is retried, not reported.
            if (errno == EINTR)
                continue;
            throw InputPathError(path + ": " + reason(errno));
        }
        if (count == 0)
            return text;
        text.append(buffer, size_t(count));
    }
}

void refuseOutputOverInputs(const std::string& outputPath, const std::vector<std::string>& inputPaths)
{
    struct stat output{};
    if (::stat(outputPath.c_str(), &output) != 0)
        return; // a new file cannot be an input
    for (const std::string& inputPath : inputPaths)
    {
        struct stat input{};
        // stat follows links, so comparing device and inode matches any name that reaches the same
        // file. An input that cannot be stat-ed is skipped here and is reported when it is read.
        if (::stat(inputPath.c_str(), &input) == 0 && input.st_dev == output.st_dev && input.st_ino == output.st_ino)
            throw InputPathError(outputPath + ": the output would overwrite the input " + inputPath);
    }
}

void writeFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const auto write = [&bytes](int fd) { return filewrite::writeAll(fd, bytes.data(), bytes.size()); };
    std::string why;
    if (!filewrite::replaceFileWith(path, write, temporariesRemovedOnSignals(), &why))
        throw PackError(path + ": " + why);
}

} // namespace pvx::pack
