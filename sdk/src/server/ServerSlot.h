#pragma once
// One server object per installed server, made on first need and shared by the host
// hooks that use it (a package and a scene listener are the same object).

#include "zolt/core/RefObject.h"
#include "zolt/server/ServerFactory.h"
#include "zolt/server/ServerObject.h"

namespace zt {
namespace Details {

class ServerSlot : public zolt::RefObject {
public:
    explicit ServerSlot(zolt::Ref<ServerFactory> factory) : factory_(std::move(factory)) {}

    // The object, made now when there is none yet; null when it cannot be made.
    ServerObject* object()
    {
        if (!object_ && factory_)
            object_ = factory_->NewObject();
        return object_.get();
    }
    // The interface of the object (made on demand), null when not offered.
    template <class I>
    I* query()
    {
        ServerObject* o = object();
        return o ? o->Query<I>() : nullptr;
    }
    bool made() const { return static_cast<bool>(object_); }

private:
    zolt::Ref<ServerFactory> factory_;
    zolt::Ref<ServerObject> object_;
};

} // namespace Details
} // namespace zt
