#include "zolt/core/StillImageFilter.h"

namespace zolt {

ZtResult StillImageFilter::Generate(int width, int height, void* monitor, IZtImage** image)
{
    (void)width;
    (void)height;
    (void)monitor;
    if (!image)
        return ZTRC_INVALIDARG;
    *image = image_.get();
    if (!image_)
        return ZT_FALSE;
    image_->addRef();
    return ZT_OK;
}

int StillImageFilter::Compare(IZtStackFilter* other)
{
    auto* still = dynamic_cast<StillImageFilter*>(other);
    return still && still->image_ == image_ ? 0 : 1;
}

ZtResult StillImageFilter::Generate(st_ZTtImageMetrics* metrics)
{
    if (!metrics)
        return ZTRC_INVALIDARG;
    *metrics = st_ZTtImageMetrics();
    if (image_) {
        metrics->maxWidth = static_cast<int>(image_->Width());
        metrics->maxHeight = static_cast<int>(image_->Height());
        metrics->pixelType = image_->Format();
    }
    metrics->pixelAspect = 1.0;
    return ZT_OK;
}

} // namespace zolt
