#pragma once
// Image filter wrappers: a counted reference on an object offering the ImageFilter
// interface, such as the value of a clip's "imageStack" channel (read with
// CZtUser_ChannelRead::ValueObj, then set here). The object is a server object
// offering the interface by GUID, or a host object deriving from IZtImageFilter.

#include "zolt/ZtResult.h"
#include "zolt/core/RefObject.h"
#include "zolt/sdk/CZtUser_Image.h"
#include "zolt/sdk/IZtImageFilter.h"

class CZtLoc_ImageFilter {
public:
    CZtLoc_ImageFilter() = default;
    explicit CZtLoc_ImageFilter(zolt::RefObject* object) { set(object); }
    virtual ~CZtLoc_ImageFilter() = default;

    bool test() const { return filter_ != nullptr; }
    void clear();
    // Holds the object when it offers the interface (false and nothing held otherwise).
    bool set(zolt::RefObject* object);
    bool set(const zolt::Ref<zolt::RefObject>& object) { return set(object.get()); }
    // The object held, without a reference (null when none).
    zolt::RefObject* raw() const { return object_.get(); }

    // Asks the filter for an image of a size; image holds what it handed out, or is
    // cleared when it handed out none. The filter's own result code, ZTRC_INVALIDARG
    // when no filter is held. Thrown result codes of the filter become the result.
    ZtResult Generate(int width, int height, void* monitor, CZtLoc_Image& image) const;

protected:
    zolt::Ref<zolt::RefObject> object_;
    IZtImageFilter* filter_ = nullptr;
};

class CZtUser_ImageFilter : public CZtLoc_ImageFilter {
public:
    using CZtLoc_ImageFilter::CZtLoc_ImageFilter;
};
