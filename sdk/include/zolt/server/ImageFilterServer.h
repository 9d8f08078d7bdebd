#pragma once
// Implementation bases of image filter objects, such as the filter a clip's
// vclip_AllocFilter spawns: CZtImpl_ImageFilter (ImageFilter), CZtImpl_StackFilter
// (StackFilter) and CZtImpl_ImageFilterMetrics (ImageFilterMetrics), each with its
// adapter. Register a filter class with a CZtPolymorph offering the adapters, usually
// as a spawner. Every method not overridden answers as written beside it.

#include <memory>

#include "zolt/ZtResult.h"
#include "zolt/sdk/IZtImage.h"
#include "zolt/sdk/IZtImageFilter.h"
#include "zolt/sdk/IZtImageFilterMetrics.h"
#include "zolt/sdk/IZtStackFilter.h"
#include "zolt/server/ServerFactory.h"

class CZtImpl_ImageFilter {
public:
    virtual ~CZtImpl_ImageFilter() = default;

    // 0: an image source.
    virtual unsigned imf_Type() { return 0; }
    // Hand the image out through *image with one reference for the caller (or none,
    // with a success code such as 1); ZTRC_NOTIMPL by default.
    virtual ZtResult imf_Generate(int width, int height, void* monitor, IZtImage** image);
    // Sampling: ZTRC_NOTIMPL by default.
    virtual ZtResult imf_SingleSample(float x, float y, float* rgba);
    virtual ZtResult imf_SingleSampleN(float x, float y, int channels, float* values);
    virtual ZtResult imf_MultiSample(int count, const float* xy, float* rgba);
};

class CZtImpl_StackFilter {
public:
    virtual ~CZtImpl_StackFilter() = default;

    // "" by default.
    virtual const char* filt_Type() { return ""; }
    // 0 (the same image) by default.
    virtual int filt_Compare(IZtStackFilter* other);
    // ZTRC_NOTIMPL by default.
    virtual ZtResult filt_Convert(IZtStackFilter* other);
    virtual ZtResult filt_Identifier(const char** identifier);
};

class CZtImpl_ImageFilterMetrics {
public:
    virtual ~CZtImpl_ImageFilterMetrics() = default;

    // Fill the record; ZTRC_NOTIMPL by default.
    virtual ZtResult imfmet_Generate(st_ZTtImageMetrics* metrics);
    virtual ZtResult imfmet_Evaluate(double time, st_ZTtImageMetrics* metrics);
};

namespace zt {
namespace Details {
std::unique_ptr<IZtInterface> BindImageFilter(CZtImpl_ImageFilter* object);
std::unique_ptr<IZtInterface> BindStackFilter(CZtImpl_StackFilter* object);
std::unique_ptr<IZtInterface> BindImageFilterMetrics(CZtImpl_ImageFilterMetrics* object);
} // namespace Details
} // namespace zt

template <class T>
class CZtIfc_ImageFilter : public zt::InterfaceAdapter {
public:
    CZtIfc_ImageFilter() : InterfaceAdapter(IZtImageFilter::GUID, IZtImageFilter::NAME) {}
    std::unique_ptr<zt::IZtInterface> Bind(void* object) const override
    {
        return zt::Details::BindImageFilter(static_cast<T*>(object));
    }
};

template <class T>
class CZtIfc_StackFilter : public zt::InterfaceAdapter {
public:
    CZtIfc_StackFilter() : InterfaceAdapter(IZtStackFilter::GUID, IZtStackFilter::NAME) {}
    std::unique_ptr<zt::IZtInterface> Bind(void* object) const override
    {
        return zt::Details::BindStackFilter(static_cast<T*>(object));
    }
};

template <class T>
class CZtIfc_ImageFilterMetrics : public zt::InterfaceAdapter {
public:
    CZtIfc_ImageFilterMetrics() : InterfaceAdapter(IZtImageFilterMetrics::GUID, IZtImageFilterMetrics::NAME) {}
    std::unique_ptr<zt::IZtInterface> Bind(void* object) const override
    {
        return zt::Details::BindImageFilterMetrics(static_cast<T*>(object));
    }
};
