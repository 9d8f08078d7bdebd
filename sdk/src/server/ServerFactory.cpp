/*
 * Keeps a list of interface adapters, each owned and unique by GUID compared without case, and
 * makes server objects from them. NewObject constructs the raw object, wraps it in a ServerObject
 * whose destroy callback holds a reference to this factory, then asks every adapter to bind its
 * interface to that raw object. TestInterface, InterfaceNames and StaticTags read the same adapter
 * list. An adapter added after an object was made is absent from that object. Names are a separate
 * list kept free of repeats.
 */
#include "zolt/server/ServerFactory.h"

#include <algorithm>
#include <strings.h>

#include "zolt/server/ServerObject.h"

namespace zt {

ServerFactory::ServerFactory() = default;
ServerFactory::~ServerFactory() = default;

void ServerFactory::AddInterface(InterfaceAdapter* adapter)
{
    // Ownership is taken first, so a null or duplicate adapter is deleted on return instead of
    // leaking.
    std::unique_ptr<InterfaceAdapter> owned(adapter);
    if (!owned || TestInterface(owned->Guid()) == ZT_OK)
        return;
    adapters_.push_back(std::move(owned));
}

zolt::Ref<ServerObject> ServerFactory::NewObject()
{
    void* object = nullptr;
    try {
        // A throw from Construct yields a null reference, and no server object is made.
        object = Construct();
    } catch (...) {
        return {};
    }
    // The callback and the server object each hold a reference to the factory, so Destroy stays
    // callable for as long as the object lives.
    zolt::Ref<ServerFactory> self(this);
    zolt::Ref<ServerObject> out(new ServerObject(
        object, [self](void* o) { self->Destroy(o); }, self));
    try {
        for (const auto& adapter : adapters_)
            out->AddInterface(adapter->Guid(), adapter->Name(), adapter->Bind(object));
    } catch (...) {
        return {}; // the object goes with the server object
    }
    return out;
}

ZtResult ServerFactory::TestInterface(const char* guid) const
{
    if (!guid)
        return ZT_FALSE;
    for (const auto& adapter : adapters_) {
        // GUIDs compare without case: "ABC" and "abc" count as one interface.
        if (strcasecmp(adapter->Guid(), guid) == 0)
            return ZT_OK;
    }
    return ZT_FALSE;
}

std::vector<std::string> ServerFactory::InterfaceNames() const
{
    std::vector<std::string> out;
    for (const auto& adapter : adapters_)
        out.emplace_back(adapter->Name());
    return out;
}

bool ServerFactory::StaticTag(const std::string& name, std::string& value) const
{
    // Searches the merged list of all adapters in adding order, so the first adapter that declares
    // the tag wins.
    for (const auto& [tag, text] : StaticTags()) {
        if (tag == name) {
            value = text;
            return true;
        }
    }
    return false;
}

std::vector<std::pair<std::string, std::string>> ServerFactory::StaticTags() const
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& adapter : adapters_) {
        const ZtTagInfoDesc* table = adapter->StaticTags();
        // Each table ends at the first entry with a null name. A null table adds nothing, and a
        // null value becomes the empty string.
        for (; table && table->name; ++table)
            out.emplace_back(table->name, table->value ? table->value : "");
    }
    return out;
}

void ServerFactory::AddName(const std::string& name)
{
    // A name that is already present is ignored, so each name appears once, in order of first
    // adding.
    if (std::find(names_.begin(), names_.end(), name) == names_.end())
        names_.push_back(name);
}

} // namespace zt
