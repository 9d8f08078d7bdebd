/*
 * Holds an image's pixels in one zero-filled byte vector sized by StorageSize. Images are made
 * only through New, which answers null instead of throwing when the size is zero, too large or
 * cannot be allocated. Every row and pixel accessor checks the coordinates, the buffer pointer and
 * the caller's pixel type, then hands the bytes to ConvertPixels. PixelAt gives the offset of a
 * pixel in the packed row-major storage. Duplicate builds a fresh image through New and converts
 * the whole buffer in one call.
 */
#include "Image.h"

#include <limits>
#include <new>
#include <stdexcept>

namespace zolt::host {

namespace {

// Byte size of the pixel storage, or 0 when it does not fit in memory sizes.
std::size_t StorageSize(unsigned width, unsigned height, PixelType type)
{
    // The cap is ptrdiff_t's maximum so that pointer differences across the buffer stay
    // representable; 1920 x 1080 RGBA32F needs 1920 * 16 * 1080 = 33,177,600 bytes, far below it.
    constexpr std::size_t limit = std::numeric_limits<std::ptrdiff_t>::max();
    const std::size_t row = static_cast<std::size_t>(width) * BytesPerPixel(type);
    // Testing row > limit / height catches a row * height above the limit without computing a
    // product that could wrap; a zero row also catches an unknown pixel type, whose BytesPerPixel
    // is 0.
    if (row == 0 || height == 0 || row > limit / height) {
        return 0;
    }
    return row * height;
}

}  // namespace

Image::Image(unsigned width, unsigned height, PixelType type, std::vector<unsigned char> pixels)
    : mWidth(width), mHeight(height), mType(type), mPixels(std::move(pixels))
{
}

std::shared_ptr<Image> Image::New(unsigned width, unsigned height, PixelType type)
{
    const std::size_t size = StorageSize(width, height, type);
    if (size == 0) {
        return nullptr;
    }
    // Both ways the vector allocation can fail (bad_alloc, length_error) become null, so a huge
    // request gives no image instead of an exception.
    try {
        return std::shared_ptr<Image>(
            new Image(width, height, type, std::vector<unsigned char>(size, 0)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const std::length_error&) {
        return nullptr;
    }
}

std::shared_ptr<Image> Image::Duplicate(PixelType type) const
{
    std::shared_ptr<Image> copy = New(mWidth, mHeight, type);
    if (copy) {
        // The copy has the same width and height, so converting width * height pixels fills
        // exactly its buffer.
        ConvertPixels(mPixels.data(), mType, copy->mPixels.data(), type,
                      static_cast<std::size_t>(mWidth) * mHeight);
    }
    return copy;
}

const unsigned char* Image::PixelAt(unsigned x, unsigned y) const
{
    // The offset is (y * width + x) pixels times the pixel size, with y widened first so the
    // product does not wrap in unsigned; there is no bounds check here, so callers validate x and
    // y.
    return mPixels.data() + (static_cast<std::size_t>(y) * mWidth + x) * BytesPerPixel(mType);
}

unsigned char* Image::PixelAt(unsigned x, unsigned y)
{
    return mPixels.data() + (static_cast<std::size_t>(y) * mWidth + x) * BytesPerPixel(mType);
}

bool Image::GetLine(unsigned y, PixelType type, void* target) const
{
    // The BytesPerPixel test rejects a value that is not a PixelType, for which ConvertPixels
    // would write nothing while this still answered true.
    if (y >= mHeight || target == nullptr || BytesPerPixel(type) == 0) {
        return false;
    }
    ConvertPixels(PixelAt(0, y), mType, target, type, mWidth);
    return true;
}

bool Image::SetLine(unsigned y, PixelType type, const void* source)
{
    if (y >= mHeight || source == nullptr || BytesPerPixel(type) == 0) {
        return false;
    }
    ConvertPixels(source, type, PixelAt(0, y), mType, mWidth);
    return true;
}

bool Image::GetPixel(unsigned x, unsigned y, PixelType type, void* target) const
{
    if (x >= mWidth || y >= mHeight || target == nullptr || BytesPerPixel(type) == 0) {
        return false;
    }
    ConvertPixels(PixelAt(x, y), mType, target, type, 1);
    return true;
}

bool Image::SetPixel(unsigned x, unsigned y, PixelType type, const void* source)
{
    if (x >= mWidth || y >= mHeight || source == nullptr || BytesPerPixel(type) == 0) {
        return false;
    }
    ConvertPixels(source, type, PixelAt(x, y), mType, 1);
    return true;
}

}  // namespace zolt::host
