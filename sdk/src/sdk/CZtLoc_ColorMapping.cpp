/*
 * Holds a reference to a colour mapping and forwards fast conversion to it, answering invalid
 * argument while none is held.
 */
#include "zolt/sdk/CZtLoc_ColorMapping.h"

bool CZtLoc_ColorMapping::set(IZtColorMapping* mapping)
{
    mapping_ = zolt::Ref<IZtColorMapping>(mapping);
    // True only when a non-null mapping was given.
    return mapping != nullptr;
}

ZtResult CZtLoc_ColorMapping::FromLinearFast(float* rgba, unsigned count) const
{
    return mapping_ ? mapping_->FromLinearFast(rgba, count) : ZTRC_INVALIDARG;
}
