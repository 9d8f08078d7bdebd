#include "TargaFile.h"

#include "ReplaceFile.h"

#include "filewrite/FileWrite.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace zolt::host {

namespace {

constexpr unsigned MaxSide = 0xFFFF;
constexpr std::size_t WriteBlockBytes = 1 << 20;
constexpr unsigned char TrueColorType = 2;
constexpr unsigned char AlphaBitsMask = 0x0F;
constexpr unsigned char RightToLeftBit = 0x10;
constexpr unsigned char TopOriginBit = 0x20;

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
    const std::size_t blockRows = std::max<std::size_t>(1, WriteBlockBytes / rowBytes);
    std::vector<unsigned char> block(std::min<std::size_t>(blockRows, height) * rowBytes);
    std::size_t filled = 0;
    for (unsigned line = 0; line < height; ++line) {
        unsigned char* row = block.data() + filled;
        image.GetLine(line, PixelType::RGBA8, row);
        for (std::size_t i = 0; i < rowBytes; i += 4) {
            std::swap(row[i], row[i + 2]);  // RGBA -> BGRA
        }
        filled += rowBytes;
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

bool TargaFile::Save(const Image& image, const std::string& path)
{
    if (path.empty() || filewrite::holdsZeroByte(path) || image.Width() > MaxSide || image.Height() > MaxSide) {
        errno = EINVAL;
        return false;
    }
    // Only a regular file is ever replaced: a fifo, device, socket, link or folder at the
    // path is left alone.
    struct stat target = {};
    const bool replacing = ::lstat(path.c_str(), &target) == 0;
    if (replacing && !S_ISREG(target.st_mode)) {
        errno = S_ISDIR(target.st_mode) ? EISDIR : EEXIST;
        return false;
    }
    return ReplaceFileWith(path.c_str(), [&image](int fd) { return WriteBody(fd, image); });
}

std::shared_ptr<Image> TargaFile::Load(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return nullptr;
    }
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        return nullptr;
    }
    return Decode(bytes.data(), bytes.size());
}

std::shared_ptr<Image> TargaFile::Decode(const unsigned char* bytes, std::size_t size)
{
    if (bytes == nullptr || size < HeaderSize) {
        return nullptr;
    }
    const std::size_t idLength = bytes[0];
    const unsigned colorMapType = bytes[1];
    const unsigned imageType = bytes[2];
    const unsigned width = GetLe16(bytes + 12);
    const unsigned height = GetLe16(bytes + 14);
    const unsigned depth = bytes[16];
    const unsigned descriptor = bytes[17];
    if (colorMapType != 0 || imageType != TrueColorType || (depth != 24 && depth != 32) ||
        width == 0 || height == 0 || (descriptor & RightToLeftBit) != 0) {
        return nullptr;
    }
    const std::size_t pixelBytes = depth / 8;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * pixelBytes;
    const std::size_t dataStart = HeaderSize + idLength;
    if (size < dataStart || (size - dataStart) / height < rowBytes) {
        return nullptr;
    }
    const bool hasAlpha = depth == 32 && (descriptor & AlphaBitsMask) != 0;
    const bool topFirst = (descriptor & TopOriginBit) != 0;

    std::shared_ptr<Image> image = Image::New(width, height, PixelType::RGBA8);
    if (!image) {
        return nullptr;
    }
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 4);
    for (unsigned stored = 0; stored < height; ++stored) {
        const unsigned char* src = bytes + dataStart + stored * rowBytes;
        for (unsigned x = 0; x < width; ++x, src += pixelBytes) {
            unsigned char* dst = row.data() + static_cast<std::size_t>(x) * 4;
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            dst[3] = hasAlpha ? src[3] : 255;
        }
        image->SetLine(topFirst ? stored : height - 1 - stored, PixelType::RGBA8, row.data());
    }
    return image;
}

}  // namespace zolt::host
