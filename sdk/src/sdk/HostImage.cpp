/*
 * Carries out pixel access for the host image wrapper. Each getter and setter turns the SDK type
 * code into a host pixel type, refuses a null buffer or a code ToPixelType cannot map, and reports
 * any failure of the core image call as ZTRC_INVALIDARG.
 */
#include "HostImage.h"

#include <optional>

namespace zolt::Details {

namespace {

// The pixel type of a host code when the buffer is usable, else nothing.
std::optional<host::PixelType> usable(int type, const void* buffer)
{
    // A null buffer yields no type, so the core image call after it is skipped.
    return buffer ? host::ToPixelType(type) : std::nullopt;
}

} // namespace

std::shared_ptr<host::Image> HostImage::coreOf(const IZtImage* image)
{
    const auto* own = dynamic_cast<const HostImage*>(image);
    // A wrapper made elsewhere, or a null image, fails the cast and gives null.
    return own ? own->core() : nullptr;
}

ZtResult HostImage::GetLine(unsigned y, int type, void* line) const
{
    auto t = usable(type, line);
    return t && image_->GetLine(y, *t, line) ? ZT_OK : ZTRC_INVALIDARG;
}

ZtResult HostImage::GetPixel(unsigned x, unsigned y, int type, void* pixel) const
{
    auto t = usable(type, pixel);
    return t && image_->GetPixel(x, y, *t, pixel) ? ZT_OK : ZTRC_INVALIDARG;
}

ZtResult HostImage::SetLine(unsigned y, int type, const void* line)
{
    auto t = usable(type, line);
    return t && image_->SetLine(y, *t, line) ? ZT_OK : ZTRC_INVALIDARG;
}

ZtResult HostImage::SetPixel(unsigned x, unsigned y, int type, const void* pixel)
{
    auto t = usable(type, pixel);
    return t && image_->SetPixel(x, y, *t, pixel) ? ZT_OK : ZTRC_INVALIDARG;
}

} // namespace zolt::Details
