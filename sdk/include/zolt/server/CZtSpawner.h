#pragma once
// Spawners: a module makes objects of its own spawner factories by name, for example
// the instance a package attaches to a new item, or the filter a clip hands out.

#include <string>

#include "zolt/ZtResult.h"
#include "zolt/core/RefObject.h"
#include "zolt/server/ServerFactory.h"

class CZtSpawnerCommon {
public:
    // Finds the spawner of that name (zt::FindSpawner) now.
    explicit CZtSpawnerCommon(const char* name);
    virtual ~CZtSpawnerCommon() = default;

    // Whether a spawner of that name was found.
    bool test() const { return static_cast<bool>(factory_); }
    // Makes a new object; its server object goes to *ppvObj with one reference for the
    // receiver, who owns it. Answers the plug-in object; null (and *ppvObj null) when
    // ppvObj is null, no spawner was found or the object could not be made.
    void* Alloc(zolt::RefObject** ppvObj);
    // ZT_OK when the spawner's objects offer the interface of that GUID, ZT_FALSE when
    // not (also when no spawner was found).
    ZtResult TestInterfaceRC(const char* guid) const;

protected:
    zt::ServerFactory* factory() const { return factory_.get(); }

private:
    zolt::Ref<zt::ServerFactory> factory_;
};

template <class T>
class CZtSpawner : public CZtSpawnerCommon {
public:
    explicit CZtSpawner(const char* name) : CZtSpawnerCommon(name) {}

    // As CZtSpawnerCommon::Alloc, typed; null as well when the spawner of that name
    // makes objects of another class.
    T* Alloc(zolt::RefObject** ppvObj);
};

#include "zolt/server/CZtPolymorph.h"

template <class T>
T* CZtSpawner<T>::Alloc(zolt::RefObject** ppvObj)
{
    if (ppvObj)
        *ppvObj = nullptr;
    if (!dynamic_cast<CZtPolymorph<T>*>(factory()))
        return nullptr;
    return static_cast<T*>(CZtSpawnerCommon::Alloc(ppvObj));
}
