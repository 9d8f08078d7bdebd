#pragma once
// Image wrappers. A wrapper holds a counted reference on one host image (IZtImage);
// a copy shares the image, and test() says whether one is held. Pixels are read in the
// pixel type asked for, converted by the rules in IZtImage.h.

#include "zolt/ZtResult.h"
#include "zolt/sdk/IZtImage.h"

class CZtLoc_Image {
public:
    CZtLoc_Image() = default;
    explicit CZtLoc_Image(IZtImage* image) : image_(image) {}
    virtual ~CZtLoc_Image() = default;

    bool test() const { return static_cast<bool>(image_); }
    void clear() { image_.reset(); }
    // Holds the image (false and nothing held for null).
    bool set(IZtImage* image);
    // Holds the object when it is an image (false and nothing held otherwise).
    bool set(zolt::RefObject* object);
    // The image without a reference (null when none).
    IZtImage* raw() const { return image_.get(); }
    // The image with one reference added for the receiver, who must release it.
    IZtImage* get() const;

    // Width and height in pixels; ZTRC_INVALIDARG when no image is held.
    ZtResult Size(unsigned* width, unsigned* height) const;
    // The image's pixel type (1, 3, 4 or 12); 0 when no image is held.
    int Format() const;
    // Row y as width pixels of a pixel type into line (width * bytes-per-pixel bytes).
    ZtResult GetLine(unsigned y, int type, void* line) const;
    // One pixel of a pixel type.
    ZtResult GetPixel(unsigned x, unsigned y, int type, void* pixel) const;

protected:
    zolt::Ref<IZtImage> image_;
};

class CZtUser_Image : public CZtLoc_Image {
public:
    using CZtLoc_Image::CZtLoc_Image;

    // Width and height; 0 when no image is held.
    unsigned Width() const;
    unsigned Height() const;

    // Whether both hold the same image.
    bool operator==(const CZtUser_Image& o) const { return raw() == o.raw(); }
    bool operator!=(const CZtUser_Image& o) const { return raw() != o.raw(); }
};
