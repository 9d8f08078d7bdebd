/*
 * Keeps a counted reference to an image and forwards line and pixel writes to it. With no image
 * held, both writes return invalid-argument. Setting from a CZtLoc_Image shares that wrapper's
 * image.
 */
#include "zolt/sdk/CZtUser_ImageWrite.h"

bool CZtLoc_ImageWrite::set(const CZtLoc_Image& image)
{
    return set(image.raw());
}

bool CZtLoc_ImageWrite::set(IZtImage* image)
{
    image_ = zolt::Ref<IZtImage>(image);
    return image != nullptr;
}

ZtResult CZtLoc_ImageWrite::SetLine(unsigned y, int type, const void* line)
{
    return image_ ? image_->SetLine(y, type, line) : ZTRC_INVALIDARG;
}

ZtResult CZtLoc_ImageWrite::SetPixel(unsigned x, unsigned y, int type, const void* pixel)
{
    return image_ ? image_->SetPixel(x, y, type, pixel) : ZTRC_INVALIDARG;
}
