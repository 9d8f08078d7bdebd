/*
 * Registers the filter under a spawner-only name with its three interfaces, so hosts get instances
 * by spawning them; each instance serves whatever image setImage last stored, and its metrics
 * follow that image.
 */
#include "ProbeFilter.h"

namespace testmodule {

void ProbeFilter::init_Type()
{
    auto* srv = new CZtPolymorph<ProbeFilter>;
    srv->AddInterface(new CZtIfc_ImageFilter<ProbeFilter>);
    srv->AddInterface(new CZtIfc_StackFilter<ProbeFilter>);
    srv->AddInterface(new CZtIfc_ImageFilterMetrics<ProbeFilter>);
    zt::AddSpawner("test.ProbeFilter", srv);
}

ZtResult ProbeFilter::imf_Generate(int width, int height, void* monitor, IZtImage** image)
{
    (void)width;
    (void)height;
    (void)monitor;
    // Without an image the call answers ZT_FALSE and leaves *image unwritten.
    if (!mImage.test())
        return ZT_FALSE;
    *image = mImage.get();
    return ZT_OK;
}

ZtResult ProbeFilter::filt_Convert(IZtStackFilter* other)
{
    (void)other;
    throw ZTRC_ABORT; // a thrown code is the call's result
}

ZtResult ProbeFilter::imfmet_Generate(st_ZTtImageMetrics* metrics)
{
    // These defaults stay when Size writes no size, which gives a filter without an image its 1024
    // x 1024.
    unsigned width = 1024, height = 1024;
    mImage.Size(&width, &height);
    metrics->maxWidth = static_cast<int>(width);
    metrics->maxHeight = static_cast<int>(height);
    metrics->pixelType = mImage.test() ? mImage.Format() : 4;
    metrics->pixelAspect = 1.0;
    return ZT_OK;
}

} // namespace testmodule
