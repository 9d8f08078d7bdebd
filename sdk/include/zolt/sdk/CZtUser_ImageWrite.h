#pragma once
// Write access to a host image: a second wrapper on the same counted image, made from
// an image wrapper. Pixels are written from the pixel type given, converted by the
// rules in IZtImage.h.

#include "zolt/ZtResult.h"
#include "zolt/sdk/CZtUser_Image.h"

class CZtLoc_ImageWrite {
public:
    CZtLoc_ImageWrite() = default;
    virtual ~CZtLoc_ImageWrite() = default;

    bool test() const { return static_cast<bool>(image_); }
    void clear() { image_.reset(); }
    // Takes write access to the image an image wrapper holds (false when it holds none).
    bool set(const CZtLoc_Image& image);
    bool set(IZtImage* image);
    IZtImage* raw() const { return image_.get(); }

    // Sets row y from width pixels of a pixel type; ZTRC_INVALIDARG (nothing changed)
    // for a row outside the image, an unknown type, a null buffer or no image held.
    ZtResult SetLine(unsigned y, int type, const void* line);
    // Sets one pixel from a pixel of a pixel type.
    ZtResult SetPixel(unsigned x, unsigned y, int type, const void* pixel);

protected:
    zolt::Ref<IZtImage> image_;
};

class CZtUser_ImageWrite : public CZtLoc_ImageWrite {
public:
    CZtUser_ImageWrite() = default;
    explicit CZtUser_ImageWrite(const CZtLoc_Image& image) { set(image); }
};
