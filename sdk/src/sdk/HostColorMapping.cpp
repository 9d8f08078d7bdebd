/*
 * Reports a failed fast conversion from linear as ZTRC_INVALIDARG and success as ZT_OK.
 */
#include "HostColorMapping.h"

namespace zolt::Details {

ZtResult HostColorMapping::FromLinearFast(float* rgba, unsigned count) const
{
    return mapping_->FromLinearFast(rgba, count) ? ZT_OK : ZTRC_INVALIDARG;
}

} // namespace zolt::Details
