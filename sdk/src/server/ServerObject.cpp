/*
 * Holds one raw object, the callback that destroys it, and the interface bindings made over it,
 * each found by a GUID matched without case. The factory reference keeps the callback's owner
 * alive until destruction, when the bindings go before the object.
 */
#include "zolt/server/ServerObject.h"

#include <strings.h>

#include "zolt/server/ServerFactory.h"

namespace zt {

ServerObject::ServerObject(void* object, std::function<void(void*)> destroy, zolt::Ref<ServerFactory> factory)
    : object_(object), destroy_(std::move(destroy)), factory_(std::move(factory))
{
}

ServerObject::~ServerObject()
{
    // The bindings point into the object: drop them first.
    bindings_.clear();
    if (object_ && destroy_) {
        try {
            // A throw from the destroy callback is swallowed so that it cannot leave the
            // destructor.
            destroy_(object_);
        } catch (...) {
        }
    }
}

void ServerObject::AddInterface(const char* guid, const char* name, std::unique_ptr<IZtInterface> binding)
{
    // The first binding for a GUID wins. Later ones, and any with a null GUID, are dropped, and
    // their binding is freed with its unique_ptr.
    if (!guid || Query(guid))
        return;
    bindings_.push_back({guid, name ? name : "", std::move(binding)});
}

IZtInterface* ServerObject::Query(const std::string& guid) const
{
    for (const Binding& b : bindings_) {
        if (strcasecmp(b.guid.c_str(), guid.c_str()) == 0)
            return b.ifc.get();
    }
    return nullptr;
}

std::vector<std::string> ServerObject::InterfaceNames() const
{
    std::vector<std::string> out;
    // Names come out in adding order, with an empty string for an interface added with a null
    // name.
    for (const Binding& b : bindings_)
        out.push_back(b.name);
    return out;
}

} // namespace zt
