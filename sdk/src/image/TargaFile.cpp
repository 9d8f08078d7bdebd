/*
 * Writes and reads uncompressed true-colour Targa files. Save checks the path and the image size,
 * then hands WriteBody to ReplaceFileWith, which writes the 18-byte header and the pixels as BGRA
 * rows in blocks. Load reads the whole file into memory. Decode then checks the header with
 * HeaderRefusal and the file length against it, converts each stored row to RGBA8 and places it by
 * the origin bit. Failures come back as null or false, with the reason text set only when the
 * caller passes a string.
 */
#include "TargaFile.h"

#include "ReplaceFile.h"

#include "filewrite/FileWrite.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <string>
#include <utility>
#include <vector>

namespace zolt::host {

namespace {

// Width and height are 16-bit header fields, so 65535 is the largest side a file can state.
constexpr unsigned MaxSide = 0xFFFF;
// This is about 1 MiB a write; a 1920-pixel row is 7680 bytes, so a block holds 136 rows.
constexpr std::size_t WriteBlockBytes = 1 << 20;
constexpr unsigned char TrueColorType = 2;
// The low four descriptor bits count alpha bits per pixel; any nonzero count makes a 32-bit file's
// fourth byte alpha.
constexpr unsigned char AlphaBitsMask = 0x0F;
constexpr unsigned char RightToLeftBit = 0x10;
constexpr unsigned char TopOriginBit = 0x20;

// No image, with the reason when the caller asked for one.
std::shared_ptr<Image> Refused(std::string* reason, const std::string& why)
{
    if (reason != nullptr) {
        *reason = why;
    }
    return nullptr;
}

// Why the reader refuses an image of this header, or "" when it reads it: it reads
// uncompressed true-colour images without a colour map, of 24 or 32 bits a pixel and
// at least one pixel, their rows stored left to right.
std::string HeaderRefusal(unsigned colorMapType, unsigned imageType, unsigned depth, unsigned width,
    unsigned height, unsigned descriptor)
{
    const std::string type = " (image type " + std::to_string(imageType) + ")";
    // The image type is checked first so that the reason names the kind of file before details
    // such as depth.
    switch (imageType) {
    case TrueColorType:
        break;
    case 0:
        return "it holds no image" + type;
    case 1:
        return "it is colour-mapped" + type;
    case 3:
        return "it is grey" + type;
    case 9:
    case 10:
    case 11:
        return "it is run-length compressed" + type;
    default:
        return "it has an image type no Targa file has" + type;
    }
    if (colorMapType != 0) {
        return "it has a colour map (colour map type " + std::to_string(colorMapType) + ")";
    }
    if (depth != 24 && depth != 32) {
        return "it has " + std::to_string(depth) + " bits a pixel, not 24 or 32";
    }
    if (width == 0 || height == 0) {
        return "it has no pixels (" + std::to_string(width) + " x " + std::to_string(height) + ")";
    }
    // Right-to-left rows are refused because the decoder only flips rows vertically.
    if ((descriptor & RightToLeftBit) != 0) {
        return "its rows are stored right to left";
    }
    return {};
}

// Targa stores 16-bit fields low byte first; for example 640 becomes 0x80, 0x02.
void PutLe16(unsigned char* at, unsigned value)
{
    at[0] = static_cast<unsigned char>(value & 0xFF);
    at[1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

unsigned GetLe16(const unsigned char* at)
{
    return static_cast<unsigned>(at[0]) | (static_cast<unsigned>(at[1]) << 8);
}

bool WriteBody(int fd, const Image& image)
{
    const unsigned width = image.Width();
    const unsigned height = image.Height();

    // The zeroed header means no image id, no colour map and zero origin offsets; only the type,
    // size, depth and descriptor are set.
    unsigned char header[TargaFile::HeaderSize] = {};
    header[2] = TrueColorType;
    PutLe16(header + 12, width);
    PutLe16(header + 14, height);
    header[16] = 32;
    header[17] = 8 | TopOriginBit;  // 8 alpha bits, top-left origin
    if (!filewrite::writeAll(fd, header, sizeof header)) {
        return false;
    }

    // Rows are gathered into blocks of about WriteBlockBytes: one write a block, not a row.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    // A block holds at least one row even when one row alone is larger than the block size; a
    // 65535-pixel row is 262140 bytes, which gives blockRows = 4.
    const std::size_t blockRows = std::max<std::size_t>(1, WriteBlockBytes / rowBytes);
    // The block is never larger than the whole image, so a small image gets a buffer of exactly
    // its pixel bytes.
    std::vector<unsigned char> block(std::min<std::size_t>(blockRows, height) * rowBytes);
    std::size_t filled = 0;
    for (unsigned line = 0; line < height; ++line) {
        unsigned char* row = block.data() + filled;
        // line stays below height and RGBA8 is a valid type, so GetLine fills the row, converting
        // any stored type by the PixelType rules.
        image.GetLine(line, PixelType::RGBA8, row);
        for (std::size_t i = 0; i < rowBytes; i += 4) {
            std::swap(row[i], row[i + 2]);  // RGBA -> BGRA
        }
        filled += rowBytes;
        // The block is written when it is full or after the last row, which may leave it partly
        // filled, with filled below block.size().
        if (filled == block.size() || line + 1 == height) {
            if (!filewrite::writeAll(fd, block.data(), filled)) {
                return false;
            }
            filled = 0;
        }
    }
    return true;
}

}  // namespace

bool TargaFile::Save(const Image& image, const std::string& path, std::string* reason)
{
    // These cases are rejected before any file work, so nothing at the path is touched.
    if (path.empty() || filewrite::holdsZeroByte(path) || image.Width() > MaxSide || image.Height() > MaxSide) {
        errno = EINVAL;
        if (reason != nullptr)
            *reason = std::strerror(EINVAL);
        return false;
    }
    // Only a regular file is ever replaced: the replacement leaves a fifo, device, socket,
    // link or folder at the path alone (EEXIST, EISDIR).
    return ReplaceFileWith(path, [&image](int fd) { return WriteBody(fd, image); }, reason);
}

std::shared_ptr<Image> TargaFile::Load(const std::string& path, std::string* reason)
{
    // Binary mode passes the bytes to the decoder unchanged.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return Refused(reason, std::strerror(errno));
    }
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    std::size_t got = 0;
    // The whole file is gathered in 64 KiB chunks so that Decode works on one contiguous buffer.
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    // errno is captured before fclose, which may change it.
    const int error = std::ferror(file) != 0 ? errno : 0;
    std::fclose(file);
    if (error != 0) {
        return Refused(reason, std::strerror(error));
    }
    return Decode(bytes.data(), bytes.size(), reason);
}

std::shared_ptr<Image> TargaFile::Decode(const unsigned char* bytes, std::size_t size, std::string* reason)
{
    // A null buffer is reported as truncated, with the size it was given.
    if (bytes == nullptr || size < HeaderSize) {
        return Refused(reason, "it is truncated: " + std::to_string(size) + " bytes, shorter than the "
            + std::to_string(HeaderSize) + "-byte header");
    }
    const std::size_t idLength = bytes[0];
    const unsigned colorMapType = bytes[1];
    const unsigned imageType = bytes[2];
    // Offsets 12, 14, 16 and 17 hold the width, height, depth and descriptor of the 18-byte
    // header; the colour-map and origin fields between them are not read.
    const unsigned width = GetLe16(bytes + 12);
    const unsigned height = GetLe16(bytes + 14);
    const unsigned depth = bytes[16];
    const unsigned descriptor = bytes[17];
    const std::string refusal = HeaderRefusal(colorMapType, imageType, depth, width, height, descriptor);
    if (!refusal.empty()) {
        return Refused(reason, refusal);
    }
    const std::size_t pixelBytes = depth / 8;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * pixelBytes;
    // Pixel data starts after the header and the image id of idLength bytes (0 to 255).
    const std::size_t dataStart = HeaderSize + idLength;
    // For example a 2 x 2, 24-bit file with a 3-byte id needs 18 + 3 + 6 * 2 = 33 bytes; bytes
    // past that, such as a footer, are ignored.
    const std::size_t needed = dataStart + rowBytes * height;
    if (size < needed) {
        return Refused(reason, "it is truncated: " + std::to_string(size) + " bytes, where its header asks for "
            + std::to_string(needed));
    }
    // A 32-bit file with zero alpha bits is read as opaque, and its fourth byte is skipped.
    const bool hasAlpha = depth == 32 && (descriptor & AlphaBitsMask) != 0;
    const bool topFirst = (descriptor & TopOriginBit) != 0;

    // Decoded images are always RGBA8, whatever the file's depth.
    std::shared_ptr<Image> image = Image::New(width, height, PixelType::RGBA8);
    if (!image) {
        return Refused(reason, std::strerror(ENOMEM));
    }
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 4);
    for (unsigned stored = 0; stored < height; ++stored) {
        const unsigned char* src = bytes + dataStart + stored * rowBytes;
        for (unsigned x = 0; x < width; ++x, src += pixelBytes) {
            unsigned char* dst = row.data() + static_cast<std::size_t>(x) * 4;
            // File pixels are B, G, R and optionally A, reordered here into R, G, B, A.
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            dst[3] = hasAlpha ? src[3] : 255;
        }
        // Bottom-origin files store the last image row first, so stored row 0 becomes row height -
        // 1.
        image->SetLine(topFirst ? stored : height - 1 - stored, PixelType::RGBA8, row.data());
    }
    return image;
}

}  // namespace zolt::host
