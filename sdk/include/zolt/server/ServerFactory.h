#pragma once
// Server factories. A factory makes a new plug-in object whenever the host (or the
// module, through a spawner) instantiates the server, and binds to it one host
// interface per adapter that was added, in the order they were added.
// CZtPolymorph<T> is the factory of a plug-in class T.

#include <memory>
#include <string>
#include <vector>

#include "zolt/ZtResult.h"
#include "zolt/core/RefObject.h"
#include "zolt/server/IZtInterface.h"

// One pair of a static tag table; a table ends with a pair of two nulls.
struct ZtTagInfoDesc {
    const char* name;
    const char* value;
};

namespace zt {

class ServerObject;

// What a factory holds for one host interface: its GUID and name, and how to bind the
// interface to a new object of the factory's class.
class InterfaceAdapter {
public:
    InterfaceAdapter(const char* guid, const char* name) : guid_(guid), name_(name) {}
    virtual ~InterfaceAdapter() = default;
    InterfaceAdapter(const InterfaceAdapter&) = delete;
    InterfaceAdapter& operator=(const InterfaceAdapter&) = delete;

    const char* Guid() const { return guid_; }
    const char* Name() const { return name_; }
    // The interface bound to an object of the factory's class (passed as made by the
    // factory); null when the interface needs no object.
    virtual std::unique_ptr<IZtInterface> Bind(void* object) const = 0;
    // The class's static tag table, null when the adapter serves none.
    virtual const ZtTagInfoDesc* StaticTags() const { return nullptr; }

private:
    const char* guid_;
    const char* name_;
};

class ServerFactory : public zolt::RefObject {
public:
    ServerFactory();
    ~ServerFactory() override;

    // Adds an interface adapter; the factory owns it. A GUID offered already is not
    // added twice (the adapter is deleted).
    void AddInterface(InterfaceAdapter* adapter);

    // A new object with its interfaces bound; empty when the class's constructor threw.
    zolt::Ref<ServerObject> NewObject();

    // ZT_OK when the objects offer the interface of that GUID, ZT_FALSE when not.
    ZtResult TestInterface(const char* guid) const;
    // Short names of the interfaces offered, in the order added.
    std::vector<std::string> InterfaceNames() const;
    // A tag of the static table; false when no table has it.
    bool StaticTag(const std::string& name, std::string& value) const;
    // Every pair of the static table, in order.
    std::vector<std::pair<std::string, std::string>> StaticTags() const;

    // The names the factory was registered under (as server or spawner).
    const std::vector<std::string>& Names() const { return names_; }
    void AddName(const std::string& name);

protected:
    // Makes and destroys one object of the class.
    virtual void* Construct() = 0;
    virtual void Destroy(void* object) = 0;

private:
    std::vector<std::unique_ptr<InterfaceAdapter>> adapters_;
    std::vector<std::string> names_;
};

} // namespace zt
