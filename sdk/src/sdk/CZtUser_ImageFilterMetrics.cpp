/*
 * Keeps an object that exposes an image filter metrics interface and asks it for image metrics.
 * The interface pointer and the object reference are set and cleared together. The CZtUser_
 * Generate reports only the maximum width and height.
 */
#include "zolt/sdk/CZtUser_ImageFilterMetrics.h"

#include "InterfaceOf.h"
#include "zolt/server/Guard.h"

void CZtLoc_ImageFilterMetrics::clear()
{
    object_.reset();
    metrics_ = nullptr;
}

bool CZtLoc_ImageFilterMetrics::set(zolt::RefObject* object)
{
    metrics_ = zolt::Details::InterfaceOf<IZtImageFilterMetrics>(object);
    // The object is kept only when the interface lookup succeeds, so a failed set leaves both
    // members empty.
    object_ = metrics_ ? zolt::Ref<zolt::RefObject>(object) : zolt::Ref<zolt::RefObject>();
    return metrics_ != nullptr;
}

ZtResult CZtLoc_ImageFilterMetrics::Generate(st_ZTtImageMetrics* metrics) const
{
    if (!metrics_ || !metrics)
        return ZTRC_INVALIDARG;
    return zt::Details::Guard([&] { return metrics_->Generate(metrics); });
}

bool CZtUser_ImageFilterMetrics::Generate(int& width, int& height) const
{
    // The struct is left uninitialised. Only maxWidth and maxHeight are read, and only after
    // Generate succeeds.
    st_ZTtImageMetrics metrics;
    if (ZtFailed(Generate(&metrics)))
        return false;
    width = metrics.maxWidth;
    height = metrics.maxHeight;
    return true;
}
