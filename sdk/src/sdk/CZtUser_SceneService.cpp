/*
 * Queries the current host's item type table: the code for a name, the name for a code, and the
 * super type of a code. With no host, or for an unknown code, the results are -1 or false.
 */
#include "zolt/sdk/CZtUser_SceneService.h"

#include "zolt/core/Host.h"

bool CZtUser_SceneService::test() const
{
    return zolt::Host::current() != nullptr;
}

int CZtUser_SceneService::ItemType(const std::string& name) const
{
    zolt::Host* host = zolt::Host::current();
    return host ? host->itemTypes().lookup(name) : -1;
}

bool CZtUser_SceneService::ItemTypeName(int type, std::string& name) const
{
    zolt::Host* host = zolt::Host::current();
    const zolt::ItemType* t = host ? host->itemTypes().type(type) : nullptr;
    if (!t)
        return false;
    name = t->name();
    return true;
}

int CZtUser_SceneService::ItemTypeSuper(int type) const
{
    zolt::Host* host = zolt::Host::current();
    const zolt::ItemType* t = host ? host->itemTypes().type(type) : nullptr;
    // An unknown code returns -1, the same as having no host.
    return t ? t->superCode() : -1;
}
