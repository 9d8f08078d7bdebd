#pragma once
// The host's image object as the SDK sees it: a counted image of width x height pixels
// of one pixel type, whose pixels are read and written in whatever pixel type the
// caller asks for. Host images are made by the image service (CZtUser_ImageService)
// and reached through CZtUser_Image and CZtUser_ImageWrite.
//
// Pixel types (the host's codes): 1 one 8-bit channel (grey), 3 three 8-bit channels
// (R, G, B), 4 four 8-bit channels (R, G, B, A), 12 four 32-bit float channels.
// Reading or writing in another type than the image's converts each pixel:
//  - 8-bit to float: v / 255; float to 8-bit: round(clamp(f, 0, 1) * 255), halves up,
//    NaN gives 0;
//  - a missing alpha reads as opaque (255 or 1.0); writing into a type without alpha
//    drops it; colours are never premultiplied;
//  - grey to colour copies the grey into R, G and B; colour to grey is the luminance
//    0.2126 R + 0.7152 G + 0.0722 B (rounded half up from 8-bit sources, quantised as
//    above from float);
//  - float to float and equal types copy the values unchanged.

#include "zolt/ZtResult.h"
#include "zolt/core/RefObject.h"

class IZtImage : public zolt::RefObject {
public:
    virtual unsigned Width() const = 0;
    virtual unsigned Height() const = 0;
    // The image's own pixel type (1, 3, 4 or 12).
    virtual int Format() const = 0;

    // Row y as Width() pixels of a pixel type, tightly packed. ZTRC_INVALIDARG (nothing
    // written) for a row outside the image, an unknown type or a null buffer.
    virtual ZtResult GetLine(unsigned y, int type, void* line) const = 0;
    // One pixel of a pixel type; ZTRC_INVALIDARG for a position outside the image, an
    // unknown type or a null buffer.
    virtual ZtResult GetPixel(unsigned x, unsigned y, int type, void* pixel) const = 0;
    virtual ZtResult SetLine(unsigned y, int type, const void* line) = 0;
    virtual ZtResult SetPixel(unsigned x, unsigned y, int type, const void* pixel) = 0;
};
