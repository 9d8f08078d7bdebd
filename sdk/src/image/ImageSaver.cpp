/*
 * Chooses a saver by name; the Targa saver is the only name recognised.
 */
#include "ImageSaver.h"

#include "TargaFile.h"

#include <cerrno>
#include <cstring>

namespace zolt::host {

bool ImageSaver::Exists(const std::string& saver)
{
    return saver == Targa;
}

bool ImageSaver::Save(const Image& image, const std::string& path, const std::string& saver, std::string* reason)
{
    if (saver == Targa) {
        return TargaFile::Save(image, path, reason);
    }
    // An unknown saver name is reported as EINVAL, in errno and, when asked for, as the system's
    // text in reason.
    errno = EINVAL;
    if (reason != nullptr)
        *reason = std::strerror(EINVAL);
    return false;
}

}  // namespace zolt::host
