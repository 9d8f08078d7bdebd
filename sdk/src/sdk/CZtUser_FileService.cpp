/*
 * Resolves a path alias through the current host's alias table. An unmapped alias gives not-found.
 */
#include "zolt/sdk/CZtUser_FileService.h"

#include "zolt/core/Host.h"

bool CZtUser_FileService::test() const
{
    return zolt::Host::current() != nullptr;
}

ZtResult CZtUser_FileService::ToLocalAlias(const char* alias, std::string& path) const
{
    zolt::Host* host = zolt::Host::current();
    if (!host || !alias)
        return ZTRC_INVALIDARG;
    // A missing host or null alias gives invalid-argument.
    return host->aliases().resolve(alias, path) ? ZT_OK : ZTRC_NOTFOUND;
}
