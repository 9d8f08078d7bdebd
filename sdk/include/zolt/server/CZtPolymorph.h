#pragma once
// The factory of a plug-in class: makes a new T (default-constructed) whenever the
// server is instantiated. Interfaces are added with AddInterface(new CZtIfc_X<T>) in
// the order the class offers them; the factory is then handed to zt::AddServer or
// zt::AddSpawner, which keep it.

#include "zolt/server/ServerFactory.h"

template <class T>
class CZtPolymorph : public zt::ServerFactory {
protected:
    void* Construct() override { return new T(); }
    void Destroy(void* object) override { delete static_cast<T*>(object); }
};
