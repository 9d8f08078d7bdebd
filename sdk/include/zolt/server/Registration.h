#pragma once
// Server registration from a module's `initialize`, and look-ups the module makes
// later. Registrations go to the module whose entry runs (zt::RegisteringModule).

#include <string>

#include "zolt/core/RefObject.h"
#include "zolt/server/CZtPolymorph.h"
#include "zolt/server/ServerObject.h"

namespace zt {

// Registers a factory as a server the host can look up and instantiate by name. The
// module keeps the factory. Throws the failure code when it cannot: ZTRC_INVALIDARG
// for an empty name or no factory, ZTRC_FAILED for a name already registered as a
// server.
void AddServer(const char* name, ServerFactory* factory);
// Registers a factory as a spawner: a factory only the module itself uses. Same
// failures, for a name already registered as a spawner.
void AddSpawner(const char* name, ServerFactory* factory);

// Registers a function the host runs when it unloads the module (zt::UnloadModule):
// the module releases there what it holds for the process (threads, files, memory).
// Throws ZTRC_INVALIDARG for no function.
void AddUnloadHook(void (*hook)());

// Registers a function the host runs when it is stopped by a signal, just before the
// process ends (zt::RunInterruptCleanup): the module removes there what must not outlive
// the process, such as its temporary files. It runs on a thread of the host's while the
// module's own threads may still run, so it must be safe against them and must not wait
// for them. Throws ZTRC_INVALIDARG for no function.
void AddInterruptHook(void (*hook)());

// The factory registered under a name, in the module being initialised first, then in
// every module whose entry has succeeded (newest first); null when none.
ServerFactory* FindServer(const std::string& name);
ServerFactory* FindSpawner(const std::string& name);

namespace Details {
// The server object behind a host object whose factory was registered under the
// name (as server or spawner); null otherwise.
ServerObject* ServerOf(const std::string& name, zolt::RefObject* object);
} // namespace Details

// The plug-in object of class T behind a host object made by the server or spawner
// registered under serverName; null when the object is no such server object, or
// that name's factory does not make T.
template <class T>
T* CastServer(const char* serverName, zolt::RefObject* object)
{
    ServerObject* so = Details::ServerOf(serverName ? serverName : "", object);
    if (!so || !dynamic_cast<CZtPolymorph<T>*>(so->Factory()))
        return nullptr;
    return static_cast<T*>(so->Object());
}

} // namespace zt
