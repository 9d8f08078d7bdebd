/*
 * Provides the functions a module's initialize calls to register servers, spawners and hooks into
 * the module now registering, or into the process module outside any scope. A refusal is reported
 * by throwing the ZtResult. FindServer and FindSpawner search the modules in PublishedModules
 * order. ServerOf checks whether an object was made by a factory registered under a given name.
 */
#include "zolt/server/Registration.h"

#include "zolt/server/Module.h"

namespace zt {

void AddServer(const char* name, ServerFactory* factory)
{
    zolt::Ref<ServerFactory> keep(factory); // a refused factory is freed here
    // A null name becomes empty, which addServer refuses with ZTRC_INVALIDARG.
    ZtResult rc = RegisteringModule().addServer(name ? name : "", keep);
    if (ZtFailed(rc))
        throw rc;
}

void AddSpawner(const char* name, ServerFactory* factory)
{
    zolt::Ref<ServerFactory> keep(factory);
    ZtResult rc = RegisteringModule().addSpawner(name ? name : "", keep);
    if (ZtFailed(rc))
        throw rc;
}

void AddUnloadHook(void (*hook)())
{
    ZtResult rc = RegisteringModule().addUnloadHook(hook);
    if (ZtFailed(rc))
        throw rc;
}

void AddInterruptHook(void (*hook)())
{
    ZtResult rc = RegisteringModule().addInterruptHook(hook);
    if (ZtFailed(rc))
        throw rc;
}

ServerFactory* FindServer(const std::string& name)
{
    for (const zolt::Ref<Module>& m : Details::PublishedModules()) {
        // The first match wins, so a name in a newer module hides the same name in an older one.
        if (ServerFactory* f = m->server(name))
            return f;
    }
    return nullptr;
}

ServerFactory* FindSpawner(const std::string& name)
{
    for (const zolt::Ref<Module>& m : Details::PublishedModules()) {
        if (ServerFactory* f = m->spawner(name))
            return f;
    }
    return nullptr;
}

namespace Details {

ServerObject* ServerOf(const std::string& name, zolt::RefObject* object)
{
    auto* so = dynamic_cast<ServerObject*>(object);
    if (!so || !so->Factory())
        return nullptr;
    // Names holds every name the factory was added under, so any of these names matches.
    for (const std::string& n : so->Factory()->Names()) {
        if (n == name)
            return so;
    }
    return nullptr;
}

} // namespace Details

} // namespace zt
