#pragma once

#include "Image.h"

#include <string>

namespace zolt::host {

// The host's image savers, chosen by name as the image service's Save does.
class ImageSaver {
public:
    // Name of the uncompressed 32-bit Targa saver (TargaFile).
    static constexpr const char* Targa = "$Targa";

    // True when `saver` names a saver of this host.
    static bool Exists(const std::string& saver);

    // Saves the image with the named saver. False for an unknown saver or when
    // the saver fails (errno then holds the system's reason, and `reason`, when given,
    // the reason to report: what the new file could not keep, or the system's text);
    // success is reported only for a completely written file.
    static bool Save(const Image& image, const std::string& path, const std::string& saver,
        std::string* reason = nullptr);
};

}  // namespace zolt::host
