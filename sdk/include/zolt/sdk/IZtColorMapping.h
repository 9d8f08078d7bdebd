#pragma once
// A host colour mapping between linear values and one colour space, made by the
// colour mapping service (CZtLoc_ColorMappingService). The host knows the space
// "vusk-default:sRGB": the standard sRGB transfer curve (c <= 0.0031308 gives 12.92 c,
// otherwise 1.055 c^(1/2.4) - 0.055), values not clamped.

#include "zolt/ZtResult.h"
#include "zolt/core/RefObject.h"

class IZtColorMapping : public zolt::RefObject {
public:
    // The colour space's name.
    virtual const char* Name() const = 0;
    // Converts R, G and B of `count` RGBA float pixels (4 * count floats) from linear
    // to the mapping's space in place; alpha is left untouched. ZTRC_INVALIDARG
    // (nothing changed) for a null buffer with a non-zero count.
    virtual ZtResult FromLinearFast(float* rgba, unsigned count) const = 0;
};
