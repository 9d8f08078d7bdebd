#pragma once
// A server object as the host holds it: the plug-in's object and the host interfaces
// bound to it. The host asks it for an interface by GUID; the object is destroyed
// when the last reference goes.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zolt/core/RefObject.h"
#include "zolt/server/IZtInterface.h"

namespace zt {

class ServerFactory;

class ServerObject : public zolt::RefObject {
public:
    // Takes ownership of object; destroy is called with it when the last reference
    // goes. factory is the factory that made it (none for a popup object).
    ServerObject(void* object, std::function<void(void*)> destroy, zolt::Ref<ServerFactory> factory);

    // Binds one more interface (a GUID offered already is not replaced).
    void AddInterface(const char* guid, const char* name, std::unique_ptr<IZtInterface> binding);

    // The interface of that GUID (any letter case), null when not offered.
    IZtInterface* Query(const std::string& guid) const;
    template <class I>
    I* Query() const
    {
        return static_cast<I*>(Query(I::GUID));
    }
    // Short names of the interfaces offered, in order.
    std::vector<std::string> InterfaceNames() const;

    // The plug-in's object, as the factory made it.
    void* Object() const { return object_; }
    ServerFactory* Factory() const { return factory_.get(); }

protected:
    ~ServerObject() override;

private:
    struct Binding {
        std::string guid;
        std::string name;
        std::unique_ptr<IZtInterface> ifc;
    };
    void* object_;
    std::function<void(void*)> destroy_;
    zolt::Ref<ServerFactory> factory_;
    std::vector<Binding> bindings_;
};

} // namespace zt
