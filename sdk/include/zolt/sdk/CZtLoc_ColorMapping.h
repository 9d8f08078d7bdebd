#pragma once
// A colour mapping wrapper: a counted reference on a host colour mapping (made by
// CZtLoc_ColorMappingService::MakeColorMapping); a copy shares the mapping.

#include "zolt/ZtResult.h"
#include "zolt/sdk/IZtColorMapping.h"

class CZtLoc_ColorMapping {
public:
    CZtLoc_ColorMapping() = default;
    explicit CZtLoc_ColorMapping(IZtColorMapping* mapping) : mapping_(mapping) {}
    virtual ~CZtLoc_ColorMapping() = default;

    bool test() const { return static_cast<bool>(mapping_); }
    void clear() { mapping_.reset(); }
    bool set(IZtColorMapping* mapping);
    IZtColorMapping* raw() const { return mapping_.get(); }

    // Converts R, G and B of `count` RGBA float pixels (count is a number of pixels,
    // 4 * count floats) from linear in place; alpha untouched. ZTRC_INVALIDARG when
    // no mapping is held or the buffer is null with a non-zero count.
    ZtResult FromLinearFast(float* rgba, unsigned count) const;

protected:
    zolt::Ref<IZtColorMapping> mapping_;
};
