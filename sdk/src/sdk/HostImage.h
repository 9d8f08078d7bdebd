#pragma once
// The host's image object handed out through the SDK: a counted IZtImage over an
// image of the host's image core.

#include <memory>

#include "zolt/sdk/IZtImage.h"

#include "image/Image.h"

namespace zolt::Details {

class HostImage : public IZtImage {
public:
    explicit HostImage(std::shared_ptr<host::Image> image) : image_(std::move(image)) {}

    // The core image of an SDK image, null for an image the host did not make.
    static std::shared_ptr<host::Image> coreOf(const IZtImage* image);

    const std::shared_ptr<host::Image>& core() const { return image_; }

    unsigned Width() const override { return image_->Width(); }
    unsigned Height() const override { return image_->Height(); }
    int Format() const override { return static_cast<int>(image_->Type()); }
    ZtResult GetLine(unsigned y, int type, void* line) const override;
    ZtResult GetPixel(unsigned x, unsigned y, int type, void* pixel) const override;
    ZtResult SetLine(unsigned y, int type, const void* line) override;
    ZtResult SetPixel(unsigned x, unsigned y, int type, const void* pixel) override;

private:
    std::shared_ptr<host::Image> image_;
};

} // namespace zolt::Details
