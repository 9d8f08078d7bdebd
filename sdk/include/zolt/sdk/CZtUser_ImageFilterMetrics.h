#pragma once
// Image filter metrics wrappers: the ImageFilterMetrics interface of a filter object,
// held through a counted reference on that object (a server object offering the
// interface by GUID, or a host object deriving from IZtImageFilterMetrics).

#include "zolt/ZtResult.h"
#include "zolt/core/RefObject.h"
#include "zolt/sdk/CZtUser_ImageFilter.h"
#include "zolt/sdk/IZtImageFilterMetrics.h"

class CZtLoc_ImageFilterMetrics {
public:
    CZtLoc_ImageFilterMetrics() = default;
    explicit CZtLoc_ImageFilterMetrics(zolt::RefObject* object) { set(object); }
    explicit CZtLoc_ImageFilterMetrics(const CZtLoc_ImageFilter& filter) { set(filter); }
    virtual ~CZtLoc_ImageFilterMetrics() = default;

    bool test() const { return metrics_ != nullptr; }
    void clear();
    // Holds the object when it offers the interface (false and nothing held otherwise).
    bool set(zolt::RefObject* object);
    bool set(const CZtLoc_ImageFilter& filter) { return set(filter.raw()); }

    // Fills the record; the filter's result code, ZTRC_INVALIDARG when nothing is held
    // or the record is null. Thrown result codes of the filter become the result.
    ZtResult Generate(st_ZTtImageMetrics* metrics) const;

protected:
    zolt::Ref<zolt::RefObject> object_;
    IZtImageFilterMetrics* metrics_ = nullptr;
};

class CZtUser_ImageFilterMetrics : public CZtLoc_ImageFilterMetrics {
public:
    using CZtLoc_ImageFilterMetrics::CZtLoc_ImageFilterMetrics;
    using CZtLoc_ImageFilterMetrics::Generate;

    // The maximum width and height the filter reports; false (both untouched) when it
    // fails or nothing is held.
    bool Generate(int& width, int& height) const;
};
