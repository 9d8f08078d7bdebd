#include "ParvexHelpers.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "zolt/CommandText.h"

namespace {

// Reads the rest of an open regular file of `size` bytes; false, with the reason, when
// it cannot be read whole.
bool readAll(int fd, size_t size, std::vector<std::uint8_t>& bytes, std::string& reason)
{
    try {
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        reason = std::strerror(ENOMEM);
        return false;
    }
    assert((reinterpret_cast<std::uintptr_t>(bytes.data()) % 4) == 0);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            reason = std::strerror(errno);
            return false;
        }
        if (n == 0) {
            reason = "the file could not be read whole";
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Reads a whole regular file with its size taken from the open file; any failure,
// a short read included, gives an empty vector so no caller works on partial bytes,
// and the reason: the system's words, or what is wrong with the file. Its callers have
// refused a path with a zero byte.
std::vector<std::uint8_t> readWholeFile(const std::string& path, std::string& reason)
{
    // Non-blocking, so that opening a fifo or device does not wait; it is refused below.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        reason = filewrite::openToReadFailure(path, errno);
        return {};
    }
    std::vector<std::uint8_t> bytes;
    struct stat info;
    if (::fstat(fd, &info) != 0)
        reason = std::strerror(errno);
    else if (S_ISDIR(info.st_mode))
        reason = std::strerror(EISDIR);
    else if (!S_ISREG(info.st_mode))
        reason = filewrite::notRegularFileToReadReason;
    else if (info.st_size <= 0)
        reason = "the file is empty";
    else if (!readAll(fd, static_cast<size_t>(info.st_size), bytes, reason))
        bytes.clear();
    ::close(fd);
    return bytes;
}

} // namespace

std::string shownPath(const std::string& path)
{
    return zt::Escaped(path, {{'\0', "\\0"}});
}

std::vector<std::uint8_t> loadFile(const std::string& path, std::string& reason)
{
    return readWholeFile(path, reason);
}

std::vector<std::uint8_t> readPvxarDataFromFile(const std::string& path)
{
    std::string reason;
    return readWholeFile(path, reason);
}

std::vector<std::uint8_t> readPvxarDataFromFile(const std::string& path, std::string& reason)
{
    return readWholeFile(path, reason);
}

std::string basename(const std::string& path)
{
    size_t cut = path.rfind('\\');
    if (cut == std::string::npos)
        cut = path.rfind('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string stripTweakName(const std::string& identifier)
{
    std::string name = identifier;
    name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
    name.erase(std::remove(name.begin(), name.end(), ','), name.end());
    return name;
}

std::string vformatter(const char* format, va_list args)
{
    if (!format)
        return {};
    char small[2048];
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(small, sizeof small, format, args);
    if (length < 0) {
        va_end(again);
        return {};
    }
    if (static_cast<size_t>(length) < sizeof small) {
        va_end(again);
        return std::string(small, static_cast<size_t>(length));
    }
    std::string text(static_cast<size_t>(length), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

std::string formatter(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = vformatter(format, args);
    va_end(args);
    return text;
}

int randInt()
{
    return std::rand();
}

std::uint64_t getVRAMAmountIn(const std::string& displayFolder)
{
    std::uint64_t largest = 0;
    for (int card = 0; card < 16; ++card) {
        std::ifstream in(displayFolder + "/card" + std::to_string(card) + "/device/mem_info_vram_total");
        std::uint64_t bytes = 0;
        if (in >> bytes)
            largest = std::max(largest, bytes);
    }
    return largest;
}

std::uint64_t getVRAMAmount()
{
    return getVRAMAmountIn("/sys/class/drm");
}
