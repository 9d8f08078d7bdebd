#pragma once

#include "Image.h"

#include <cstddef>
#include <memory>
#include <string>

namespace zolt::host {

// The Targa files of the "$Targa" saver: uncompressed true-colour (image type 2),
// 32 bits a pixel stored B, G, R, A with 8 alpha bits, rows bottom first (the
// descriptor's origin bit is clear), no image id, no colour map, no footer.
// Every pixel type is saved through its RGBA8 reading (PixelType.h rules).
class TargaFile {
public:
    static constexpr std::size_t HeaderSize = 18;

    // Writes the image to `path`. False when the file cannot be created or
    // written, or a side exceeds 65535; a regular file left half-written by a
    // failed write is removed.
    static bool Save(const Image& image, const std::string& path);

    // Reads an uncompressed true-colour Targa file of 24 or 32 bits a pixel, with
    // either vertical origin, as an RGBA8 image (opaque when there is no alpha).
    // Null for a missing, truncated or unsupported file.
    static std::shared_ptr<Image> Load(const std::string& path);
    static std::shared_ptr<Image> Decode(const unsigned char* bytes, std::size_t size);
};

}  // namespace zolt::host
