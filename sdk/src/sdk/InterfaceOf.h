#pragma once
// Finds a host interface on an object handed to a wrapper: a server object answers
// by GUID, any other object when it derives from the interface itself.

#include "zolt/core/RefObject.h"
#include "zolt/server/ServerObject.h"

namespace zolt::Details {

template <class I>
I* InterfaceOf(RefObject* object)
{
    if (auto* server = dynamic_cast<zt::ServerObject*>(object))
        return server->Query<I>();
    return dynamic_cast<I*>(object);
}

} // namespace zolt::Details
