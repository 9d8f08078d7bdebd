#pragma once
// The colour mapping service: colour mappings by colour space name. The host knows
// "vusk-default:sRGB".

#include "zolt/ZtResult.h"
#include "zolt/sdk/CZtLoc_ColorMapping.h"

class CZtLoc_ColorMappingService {
public:
    virtual ~CZtLoc_ColorMappingService() = default;
    // Whether a host is there.
    bool test() const;
    // The mapping of a colour space into mapping (flags: pass 0). ZTRC_NOTFOUND
    // (mapping cleared) for a name the host does not know, ZTRC_INVALIDARG for a null
    // name.
    ZtResult MakeColorMapping(const char* name, unsigned flags, CZtLoc_ColorMapping& mapping) const;
};
