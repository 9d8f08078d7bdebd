#include "ImageSaver.h"

#include "TargaFile.h"

#include <cerrno>

namespace zolt::host {

bool ImageSaver::Exists(const std::string& saver)
{
    return saver == Targa;
}

bool ImageSaver::Save(const Image& image, const std::string& path, const std::string& saver)
{
    if (saver == Targa) {
        return TargaFile::Save(image, path);
    }
    errno = EINVAL;
    return false;
}

}  // namespace zolt::host
