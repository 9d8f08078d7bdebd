#pragma once

#include "Image.h"

#include <cstddef>
#include <memory>
#include <string>

namespace zolt::host {

// The Targa files of the "$Targa" saver: uncompressed true-colour (image type 2),
// 32 bits a pixel stored B, G, R, A with 8 alpha bits, rows top first with the
// descriptor's top-left origin bit set (readers that ignore the bit take the rows as
// bottom first and show the picture upside down), no image id, no colour map, no footer.
// Every pixel type is saved through its RGBA8 reading (PixelType.h rules).
class TargaFile {
public:
    static constexpr std::size_t HeaderSize = 18;

    // Writes the image to a new file beside `path`, flushes it to disk and renames it
    // over `path`, so the path holds the old file or the new one, whole. False, with
    // errno set to the system's reason, when the file cannot be written or a side
    // exceeds 65535 or the path holds a zero byte (EINVAL); a path that holds anything
    // but a regular file (EISDIR for a folder, EEXIST for a fifo, device, socket or link)
    // is never replaced or opened. On failure the path is untouched and no temporary file is left,
    // and `reason`, when given, gets the reason to report (ReplaceFileWith), the system's text
    // for errno where the replacement gives none.
    static bool Save(const Image& image, const std::string& path, std::string* reason = nullptr);

    // Reads an uncompressed true-colour Targa file of 24 or 32 bits a pixel, with
    // either vertical origin, as an RGBA8 image (opaque when there is no alpha).
    // Null for a missing, unreadable, truncated or unsupported file; then *reason, when
    // given, says why: the system's words, or the kind of file refused ("it is grey
    // (image type 3)", "it is run-length compressed (image type 10)", "it has 16 bits a
    // pixel, not 24 or 32", "it is truncated: ...").
    static std::shared_ptr<Image> Load(const std::string& path, std::string* reason = nullptr);
    static std::shared_ptr<Image> Decode(const unsigned char* bytes, std::size_t size,
        std::string* reason = nullptr);
};

}  // namespace zolt::host
