/*
 * Keeps a counted reference to an image and forwards size, format and pixel reads to it. With no
 * image held, the reads return invalid-argument and Format, Width and Height return 0.
 */
#include "zolt/sdk/CZtUser_Image.h"

bool CZtLoc_Image::set(IZtImage* image)
{
    image_ = zolt::Ref<IZtImage>(image);
    return image != nullptr;
}

bool CZtLoc_Image::set(zolt::RefObject* object)
{
    // An object that is not an image casts to null, which clears the wrapper and returns false.
    return set(dynamic_cast<IZtImage*>(object));
}

IZtImage* CZtLoc_Image::get() const
{
    // get adds a reference before returning, so the caller owns one reference and must release it.
    if (image_)
        image_->addRef();
    return image_.get();
}

ZtResult CZtLoc_Image::Size(unsigned* width, unsigned* height) const
{
    if (!image_ || !width || !height)
        return ZTRC_INVALIDARG;
    *width = image_->Width();
    *height = image_->Height();
    return ZT_OK;
}

int CZtLoc_Image::Format() const
{
    return image_ ? image_->Format() : 0;
}

ZtResult CZtLoc_Image::GetLine(unsigned y, int type, void* line) const
{
    return image_ ? image_->GetLine(y, type, line) : ZTRC_INVALIDARG;
}

ZtResult CZtLoc_Image::GetPixel(unsigned x, unsigned y, int type, void* pixel) const
{
    return image_ ? image_->GetPixel(x, y, type, pixel) : ZTRC_INVALIDARG;
}

unsigned CZtUser_Image::Width() const
{
    return image_ ? image_->Width() : 0;
}

unsigned CZtUser_Image::Height() const
{
    return image_ ? image_->Height() : 0;
}
