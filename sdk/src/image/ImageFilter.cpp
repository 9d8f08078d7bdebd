/*
 * Runs a filter's two host calls in order, metrics first so the filter is asked for the size it
 * reported, and turns any failure into a null image.
 */
#include "ImageFilter.h"

namespace zolt::host {

std::shared_ptr<Image> GenerateFilterImage(ImageFilter& filter, ImageFilterMetrics& metrics,
                                           void* monitor)
{
    ImageMetrics size;
    if (ResultFailed(metrics.Generate(size)) || size.maxWidth < 1 || size.maxHeight < 1) {
        return nullptr;
    }
    std::shared_ptr<Image> image;
    // A success code can still leave image null, and the caller then gets that null.
    if (ResultFailed(filter.Generate(size.maxWidth, size.maxHeight, monitor, image))) {
        return nullptr;
    }
    return image;
}

}  // namespace zolt::host
