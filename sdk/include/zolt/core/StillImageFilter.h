#pragma once
// A host image filter that hands out one fixed image: what a still clip shows when it
// was given an image directly (the headless host's host.clip.image). It offers the
// ImageFilter, StackFilter (type "still") and ImageFilterMetrics interfaces itself.

#include "zolt/core/RefObject.h"
#include "zolt/sdk/IZtImage.h"
#include "zolt/sdk/IZtImageFilter.h"
#include "zolt/sdk/IZtImageFilterMetrics.h"
#include "zolt/sdk/IZtStackFilter.h"

namespace zolt {

class StillImageFilter : public RefObject, public IZtImageFilter, public IZtStackFilter, public IZtImageFilterMetrics {
public:
    explicit StillImageFilter(Ref<IZtImage> image) : image_(std::move(image)) {}

    IZtImage* image() const { return image_.get(); }

    // The image at its own size, whatever size is asked for; 1 with no image.
    ZtResult Generate(int width, int height, void* monitor, IZtImage** image) override;
    const char* Type() override { return "still"; }
    // 0 for another still filter of the same image, 1 otherwise.
    int Compare(IZtStackFilter* other) override;
    ZtResult Convert(IZtStackFilter* other) override { (void)other; return ZTRC_FAILED; }
    ZtResult Identifier(const char** identifier) override { (void)identifier; return ZTRC_NOTIMPL; }
    // The image's size and pixel type, aspect 1.
    ZtResult Generate(st_ZTtImageMetrics* metrics) override;

private:
    Ref<IZtImage> image_;
};

} // namespace zolt
