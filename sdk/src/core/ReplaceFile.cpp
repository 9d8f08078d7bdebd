/*
 * Writes the whole text to the temporary file and renames it over the path only when the write and
 * the close both succeeded.
 */
#include "ReplaceFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace zolt {
namespace Details {

bool replaceFile(const std::string& path, const std::string& temporary, const std::string& text,
    std::string& reason)
{
    // errno is cleared first, so a failure that sets no errno reports the fixed reason instead of
    // an older error.
    errno = 0;
    bool written = false;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (out)
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Closing before testing the stream makes an error while flushing count as a failed write.
        out.close();
        written = static_cast<bool>(out);
    }
    if (written && std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    // errno is saved before std::remove runs, because remove may overwrite it.
    const int error = errno;
    std::remove(temporary.c_str());
    reason = error != 0 ? std::strerror(error) : "the write failed";
    return false;
}

} // namespace Details
} // namespace zolt
