/*
 * Gives default hooks for image filters, stack filters and filter metrics. Most of them return
 * ZTRC_NOTIMPL, while filt_Compare returns 0. One binding class per interface forwards to those
 * hooks through Guard or GuardVoid. The bindings check output pointers, and calls that return
 * plain values fall back to a fixed value when the hook does not return. The Bind functions return
 * each binding as a generic interface that does not own its object.
 */
#include "zolt/server/ImageFilterServer.h"

#include "zolt/server/Guard.h"

ZtResult CZtImpl_ImageFilter::imf_Generate(int width, int height, void* monitor, IZtImage** image)
{
    (void)width; (void)height; (void)monitor; (void)image;
    return ZTRC_NOTIMPL;
}

ZtResult CZtImpl_ImageFilter::imf_SingleSample(float x, float y, float* rgba)
{
    (void)x; (void)y; (void)rgba;
    return ZTRC_NOTIMPL;
}

ZtResult CZtImpl_ImageFilter::imf_SingleSampleN(float x, float y, int channels, float* values)
{
    (void)x; (void)y; (void)channels; (void)values;
    return ZTRC_NOTIMPL;
}

ZtResult CZtImpl_ImageFilter::imf_MultiSample(int count, const float* xy, float* rgba)
{
    (void)count; (void)xy; (void)rgba;
    return ZTRC_NOTIMPL;
}

// Returns 0 by default, so any two filters compare as equal.
int CZtImpl_StackFilter::filt_Compare(IZtStackFilter* other)
{
    (void)other;
    return 0;
}

ZtResult CZtImpl_StackFilter::filt_Convert(IZtStackFilter* other)
{
    (void)other;
    return ZTRC_NOTIMPL;
}

ZtResult CZtImpl_StackFilter::filt_Identifier(const char** identifier)
{
    (void)identifier;
    return ZTRC_NOTIMPL;
}

ZtResult CZtImpl_ImageFilterMetrics::imfmet_Generate(st_ZTtImageMetrics* metrics)
{
    (void)metrics;
    return ZTRC_NOTIMPL;
}

ZtResult CZtImpl_ImageFilterMetrics::imfmet_Evaluate(double time, st_ZTtImageMetrics* metrics)
{
    (void)time; (void)metrics;
    return ZTRC_NOTIMPL;
}

namespace zt {
namespace Details {

namespace {

class ImageFilterBinding : public IZtImageFilter {
public:
    explicit ImageFilterBinding(CZtImpl_ImageFilter* object) : o_(object) {}

    ZtResult Generate(int width, int height, void* monitor, IZtImage** image) override
    {
        if (!image)
            return ZTRC_INVALIDARG;
        *image = nullptr;
        ZtResult rc = Guard([&] { return o_->imf_Generate(width, height, monitor, image); });
        // A failed generate may not hand out an image: any image it set is released and the
        // pointer reset.
        if (ZtFailed(rc) && *image) {
            (*image)->release();
            *image = nullptr;
        }
        return rc;
    }
    unsigned ImageType() override
    {
        // Starts at 0, and GuardVoid's result is ignored, so 0 comes back if imf_Type does not
        // return.
        unsigned type = 0;
        GuardVoid([&] { type = o_->imf_Type(); });
        return type;
    }
    ZtResult SingleSample(float x, float y, float* rgba) override
    {
        // The sample calls pass their buffers on unchecked, leaving null handling to the
        // implementation.
        return Guard([&] { return o_->imf_SingleSample(x, y, rgba); });
    }
    ZtResult SingleSampleN(float x, float y, int channels, float* values) override
    {
        return Guard([&] { return o_->imf_SingleSampleN(x, y, channels, values); });
    }
    ZtResult MultiSample(int count, const float* xy, float* rgba) override
    {
        return Guard([&] { return o_->imf_MultiSample(count, xy, rgba); });
    }

private:
    CZtImpl_ImageFilter* o_;
};

class StackFilterBinding : public IZtStackFilter {
public:
    explicit StackFilterBinding(CZtImpl_StackFilter* object) : o_(object) {}

    const char* Type() override
    {
        const char* type = nullptr;
        GuardVoid([&] { type = o_->filt_Type(); });
        // Never returns null: a null or missing filt_Type result becomes the empty string.
        return type ? type : "";
    }
    int Compare(IZtStackFilter* other) override
    {
        // Falls back to 0, meaning equal, if filt_Compare does not return.
        int order = 0;
        GuardVoid([&] { order = o_->filt_Compare(other); });
        return order;
    }
    ZtResult Convert(IZtStackFilter* other) override
    {
        return Guard([&] { return o_->filt_Convert(other); });
    }
    ZtResult Identifier(const char** identifier) override
    {
        if (!identifier)
            return ZTRC_INVALIDARG;
        // Only the output pointer is checked before filt_Identifier runs.
        return Guard([&] { return o_->filt_Identifier(identifier); });
    }

private:
    CZtImpl_StackFilter* o_;
};

class ImageFilterMetricsBinding : public IZtImageFilterMetrics {
public:
    explicit ImageFilterMetricsBinding(CZtImpl_ImageFilterMetrics* object) : o_(object) {}

    ZtResult Generate(st_ZTtImageMetrics* metrics) override
    {
        // Both metrics calls need a structure to fill; without one they return ZTRC_INVALIDARG and
        // skip the hook.
        if (!metrics)
            return ZTRC_INVALIDARG;
        return Guard([&] { return o_->imfmet_Generate(metrics); });
    }
    ZtResult Evaluate(double time, st_ZTtImageMetrics* metrics) override
    {
        if (!metrics)
            return ZTRC_INVALIDARG;
        return Guard([&] { return o_->imfmet_Evaluate(time, metrics); });
    }

private:
    CZtImpl_ImageFilterMetrics* o_;
};

} // namespace

// The bindings neither check nor own the object, so it must outlive the returned interface.
std::unique_ptr<IZtInterface> BindImageFilter(CZtImpl_ImageFilter* object)
{
    return std::make_unique<ImageFilterBinding>(object);
}

std::unique_ptr<IZtInterface> BindStackFilter(CZtImpl_StackFilter* object)
{
    return std::make_unique<StackFilterBinding>(object);
}

std::unique_ptr<IZtInterface> BindImageFilterMetrics(CZtImpl_ImageFilterMetrics* object)
{
    return std::make_unique<ImageFilterMetricsBinding>(object);
}

} // namespace Details
} // namespace zt
