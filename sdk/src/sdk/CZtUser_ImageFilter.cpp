/*
 * Keeps an object that exposes an image filter interface and runs the filter to produce a new
 * image. The interface pointer is valid only while object_ holds its object, so set and clear
 * always update both together.
 */
#include "zolt/sdk/CZtUser_ImageFilter.h"

#include "InterfaceOf.h"
#include "zolt/server/Guard.h"

void CZtLoc_ImageFilter::clear()
{
    object_.reset();
    filter_ = nullptr;
}

bool CZtLoc_ImageFilter::set(zolt::RefObject* object)
{
    filter_ = zolt::Details::InterfaceOf<IZtImageFilter>(object);
    // The object is kept only when the interface lookup succeeds, so a failed set leaves both
    // members empty.
    object_ = filter_ ? zolt::Ref<zolt::RefObject>(object) : zolt::Ref<zolt::RefObject>();
    return filter_ != nullptr;
}

ZtResult CZtLoc_ImageFilter::Generate(int width, int height, void* monitor, CZtLoc_Image& image) const
{
    if (!filter_)
        return ZTRC_INVALIDARG;
    IZtImage* out = nullptr;
    ZtResult rc = zt::Details::Guard([&] { return filter_->Generate(width, height, monitor, &out); });
    // The filter handed out a reference of its own: the wrapper takes it over.
    image.set(out);
    // The filter's reference is dropped after image.set has run. A failed call that leaves out
    // null also clears image.
    if (out)
        out->release();
    return rc;
}
