/*
 * Makes host colour mappings by name and wraps them for callers; the service reports itself usable
 * only while there is a current host.
 */
#include "zolt/sdk/CZtLoc_ColorMappingService.h"

#include "HostColorMapping.h"
#include "zolt/core/Host.h"

bool CZtLoc_ColorMappingService::test() const
{
    return zolt::Host::current() != nullptr;
}

ZtResult CZtLoc_ColorMappingService::MakeColorMapping(const char* name, unsigned flags, CZtLoc_ColorMapping& mapping) const
{
    (void)flags;
    if (!name)
        return ZTRC_INVALIDARG;
    // flags are ignored; a name with no mapping clears the caller's holder and answers not found.
    std::shared_ptr<zolt::host::ColorMapping> core = zolt::host::ColorMapping::Make(name);
    if (!core) {
        mapping.clear();
        return ZTRC_NOTFOUND;
    }
    // Only the raw pointer is passed, and set builds its own Ref from it.
    mapping.set(zolt::makeRef<zolt::Details::HostColorMapping>(std::move(core)).get());
    return ZT_OK;
}
