/*
 * Hands one host image to the host through three filter interfaces. setImage stores the image,
 * imf_Generate returns it, and imfmet_Generate reports its size and pixel type, using fixed values
 * while no image is set.
 */
#include "ParvexImageFilter.h"

#include <cstring>

namespace {

// What the filter reports without an image: the size and four-channel 8-bit format in
// which the registry delivers results.
constexpr int EmptyImageSize = 1024;
constexpr int EmptyImagePixelType = 4;

} // namespace

void ParvexImageFilter::init_Type()
{
    auto* factory = new CZtPolymorph<ParvexImageFilter>;
    factory->AddInterface(new CZtIfc_ImageFilter<ParvexImageFilter>);
    factory->AddInterface(new CZtIfc_StackFilter<ParvexImageFilter>);
    factory->AddInterface(new CZtIfc_ImageFilterMetrics<ParvexImageFilter>);
    zt::AddSpawner("vdl.ParvexImageFilter", factory);
}

void ParvexImageFilter::setImage(CZtUser_Image image)
{
    mimage = image;
}

unsigned ParvexImageFilter::imf_Type()
{
    return 0;
}

ZtResult ParvexImageFilter::imf_Generate(int width, int height, void* monitor, IZtImage** image)
{
    (void)width;
    (void)height;
    (void)monitor;
    if (!image)
        return ZTRC_INVALIDARG;
    *image = nullptr;
    // test() is false before setImage is called; *image was nulled first, so the caller never gets
    // a stale pointer.
    if (!mimage.test())
        return ZT_FALSE;
    *image = mimage.get();
    return ZT_OK;
}

const char* ParvexImageFilter::filt_Type()
{
    return "vandrel_parvex_output";
}

int ParvexImageFilter::filt_Compare(IZtStackFilter* other)
{
    (void)other;
    // Every other stack filter compares as equal to this one.
    return 0;
}

ZtResult ParvexImageFilter::filt_Convert(IZtStackFilter* other)
{
    (void)other;
    // Conversion from another filter is always refused.
    return ZTRC_FAILED;
}

ZtResult ParvexImageFilter::imfmet_Generate(st_ZTtImageMetrics* metrics)
{
    if (!metrics)
        return ZTRC_INVALIDARG;
    if (mimage.test()) {
        metrics->maxWidth = static_cast<int>(mimage.Width());
        metrics->maxHeight = static_cast<int>(mimage.Height());
        // The image's own format is reported, so metrics match what imf_Generate returns.
        metrics->pixelType = mimage.Format();
    } else {
        metrics->maxWidth = EmptyImageSize;
        metrics->maxHeight = EmptyImageSize;
        metrics->pixelType = EmptyImagePixelType;
    }
    metrics->pixelAspect = 1.0;
    // The text and flag are cleared on every call, so no field keeps a value from an earlier call.
    std::memset(metrics->text, 0, sizeof metrics->text);
    metrics->flag = 0;
    return ZT_OK;
}
