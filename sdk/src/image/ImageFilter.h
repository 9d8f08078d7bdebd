#pragma once

#include "Image.h"

#include <memory>

namespace zolt::host {

// Result codes of filter calls follow the host convention: the high bit set
// means failure, any other value is success (a filter may answer 1 with no image).
constexpr bool ResultFailed(unsigned result)
{
    return (result & 0x80000000u) != 0;
}

// What a filter tells the host about the image it can make.
struct ImageMetrics {
    int maxWidth = 0;
    int maxHeight = 0;
    int pixelType = 0;  // a host pixel-type code (PixelType)
    double pixelAspect = 1.0;
    char text[512] = {};
    unsigned char flag = 0;
};

// Host-side interface of an image filter: makes an image for a requested size.
class ImageFilter {
public:
    virtual ~ImageFilter() = default;

    // Puts an image into `image` (a further reference the caller keeps) and
    // answers a result code. `monitor` is the host's progress monitor; it may be null.
    virtual unsigned Generate(int width, int height, void* monitor,
                              std::shared_ptr<Image>& image) = 0;
};

// Host-side interface of a filter's metrics.
class ImageFilterMetrics {
public:
    virtual ~ImageFilterMetrics() = default;

    // Fills `metrics` and answers a result code.
    virtual unsigned Generate(ImageMetrics& metrics) = 0;
};

// Asks the metrics for a size and the filter for an image of that size, as the
// host does when it evaluates a clip. Null when the metrics fail or give a side
// below 1, or when the filter fails or hands out no image. The image is returned
// at whatever size the filter made it.
std::shared_ptr<Image> GenerateFilterImage(ImageFilter& filter, ImageFilterMetrics& metrics,
                                           void* monitor = nullptr);

}  // namespace zolt::host
