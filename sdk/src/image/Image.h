#pragma once

#include "PixelType.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace zolt::host {

// A host image: width x height pixels of one pixel type, rows stored top first.
// Images are shared: every holder keeps a std::shared_ptr to the same object.
// Pixels are read and written in whatever type the caller asks for, converted
// by the rules of ConvertPixels (PixelType.h). An image takes no lock.
class Image {
public:
    // A new image with every byte zero (black, transparent where there is alpha).
    // Null when a side is 0 or the pixel storage cannot be allocated.
    static std::shared_ptr<Image> New(unsigned width, unsigned height, PixelType type);

    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // A new image of the same size holding these pixels converted to `type`.
    // Null when the storage cannot be allocated.
    std::shared_ptr<Image> Duplicate(PixelType type) const;

    unsigned Width() const { return mWidth; }
    unsigned Height() const { return mHeight; }
    PixelType Type() const { return mType; }

    // Row y as Width() pixels of `type` into `target`, which must hold
    // Width() * BytesPerPixel(type) bytes. False (nothing written) when y is out of range.
    bool GetLine(unsigned y, PixelType type, void* target) const;
    // Sets row y from Width() pixels of `type`. False (nothing changed) when y is out of range.
    bool SetLine(unsigned y, PixelType type, const void* source);

    // One pixel of `type` (BytesPerPixel(type) bytes). False when (x, y) is outside the image.
    bool GetPixel(unsigned x, unsigned y, PixelType type, void* target) const;
    bool SetPixel(unsigned x, unsigned y, PixelType type, const void* source);

private:
    Image(unsigned width, unsigned height, PixelType type, std::vector<unsigned char> pixels);

    const unsigned char* PixelAt(unsigned x, unsigned y) const;
    unsigned char* PixelAt(unsigned x, unsigned y);

    unsigned mWidth;
    unsigned mHeight;
    PixelType mType;
    std::vector<unsigned char> mPixels;
};

}  // namespace zolt::host
