#include "PackFiles.h"

#include "PackError.h"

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
    // Closes now; answers the errno of a failed close, 0 otherwise.
    int close()
    {
        const int result = ::close(mFd);
        mFd = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int mFd;
};

// The mode a new file gets from the process's umask.
mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

std::string readInputFile(const std::string& path)
{
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        throw InputPathError(path + ": " + reason(errno));
    struct stat status{};
    if (::fstat(file.get(), &status) != 0)
        throw InputPathError(path + ": " + reason(errno));
    if (S_ISDIR(status.st_mode))
        throw InputPathError(path + ": " + reason(EISDIR));
    std::string text;
    char buffer[65536];
    for (;;)
    {
        const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count < 0)
        {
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
        if (::stat(inputPath.c_str(), &input) == 0 && input.st_dev == output.st_dev && input.st_ino == output.st_ino)
            throw InputPathError(outputPath + ": the output would overwrite the input " + inputPath);
    }
}

void writeFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes)
{
    struct stat existing{};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        throw PackError(path + ": " + reason(EISDIR));
    const mode_t mode = exists && S_ISREG(existing.st_mode) ? (existing.st_mode & 07777) : newFileMode();

    std::string temporary = path + ".XXXXXX";
    FileDescriptor file(::mkstemp(temporary.data()));
    if (file.get() < 0)
        throw PackError(path + ": " + reason(errno));
    auto failWith = [&](int error) {
        ::unlink(temporary.c_str());
        throw PackError(path + ": " + reason(error));
    };
    if (::fchmod(file.get(), mode) != 0)
        failWith(errno);
    for (size_t written = 0; written < bytes.size();)
    {
        const ssize_t count = ::write(file.get(), bytes.data() + written, bytes.size() - written);
        if (count < 0)
        {
            if (errno == EINTR)
                continue;
            failWith(errno);
        }
        written += size_t(count);
    }
    if (::fsync(file.get()) != 0)
        failWith(errno);
    if (const int error = file.close())
        failWith(error);
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        failWith(errno);
}

} // namespace pvx::pack
