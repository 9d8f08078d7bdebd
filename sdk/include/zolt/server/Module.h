#pragma once
// Modules: a shared library that registers servers with the host. The module side
// links the object library `zoltsdk_module`, which exports the entry
// `_IZtModule_Create`; the module itself defines `void initialize()`, which the entry
// runs on its first call (inside it the module calls zt::AddServer / zt::AddSpawner).
// The host side loads a module file with zt::LoadModule and hooks its servers into a
// host with zt::InstallModule (commands, item packages, scene listeners); when it is
// done with the module it unloads it with zt::UnloadModule, which runs the functions the
// module registered with zt::AddUnloadHook. A host stopped by a signal runs
// zt::RunInterruptCleanup instead, just before the process ends.

#include <mutex>
#include <string>
#include <vector>

#include "zolt/ZtResult.h"
#include "zolt/core/RefObject.h"

namespace zolt {
class Host;
}

namespace zt {

class Module;
class ServerFactory;

// The SDK version the host passes to the entry; a module refuses any other.
constexpr unsigned ZT_SDK_VERSION = 1;
// The name of the entry every module exports.
constexpr const char* ZT_MODULE_ENTRY = "_IZtModule_Create";

} // namespace zt

extern "C" {
// The module entry. The host passes ZT_SDK_VERSION and the place for the module.
// Results: 0 with *module set and one reference added for the host (the host calls
// release() when done); ZTRC_INVALIDARG for a null place; ZTRC_FAILED for another SDK
// version; the code thrown by `initialize` (ZTRC_FAILED for any other exception),
// with *module null. The first call runs `initialize`; later calls hand out the same
// module (after a failed first call they fail the same way without running it again).
typedef ZtResult (*ZtModuleEntryFn)(unsigned sdkVersion, zt::Module** module);
}

namespace zt {

// The servers of one module, in the order they were registered. A name may be both a
// server (the host can look it up and instantiate it) and a spawner (a factory only the
// module itself uses); the same factory may stand under both.
class Module : public zolt::RefObject {
public:
    explicit Module(std::string name = "");

    const std::string& name() const { return name_; }

    // Registers a factory. ZTRC_INVALIDARG for an empty name or no factory; ZTRC_FAILED
    // when the name is already taken in that role.
    ZtResult addServer(const std::string& name, zolt::Ref<ServerFactory> factory);
    ZtResult addSpawner(const std::string& name, zolt::Ref<ServerFactory> factory);

    // Server names in registration order (spawner-only names are not listed).
    std::vector<std::string> serverNames() const;
    // Spawner names in registration order.
    std::vector<std::string> spawnerNames() const;
    // The factory of a server or spawner, null when there is none of that name.
    ServerFactory* server(const std::string& name) const;
    ServerFactory* spawner(const std::string& name) const;
    // Whether a name is registered only as a spawner.
    bool isSpawnerOnly(const std::string& name) const;

    // Registers a function to run when the host unloads the module; ZTRC_INVALIDARG for
    // none. Runs the registered functions, newest first, each once per call.
    ZtResult addUnloadHook(void (*hook)());
    void runUnloadHooks() const;

    // Registers a function to run when the host is stopped by a signal; ZTRC_INVALIDARG
    // for none. Runs the registered functions, newest first; one that throws stops none.
    ZtResult addInterruptHook(void (*hook)());
    void runInterruptHooks() const;

protected:
    ~Module() override;

private:
    struct Entry {
        std::string name;
        zolt::Ref<ServerFactory> factory;
    };
    std::string name_;
    std::vector<Entry> servers_;
    std::vector<Entry> spawners_;
    std::vector<void (*)()> unloadHooks_;
    // The interrupt hooks are read from the host's signal thread while a module may still
    // be registering its own.
    mutable std::mutex interruptMutex_;
    std::vector<void (*)()> interruptHooks_;
};

// A module file opened by the host. The library stays loaded for the rest of the
// process: objects it made may outlive any host that used them.
struct LoadedModule {
    std::string path;
    void* handle = nullptr;
    zolt::Ref<Module> module;
};

// Opens a module file (dlopen, local symbols), finds `_IZtModule_Create` and calls it.
// ZTRC_NOTFOUND when the file cannot be opened or has no entry (error says why, without
// the path); else
// the entry's answer. On success `out` holds the module.
ZtResult LoadModule(const std::string& path, LoadedModule& out, std::string* error = nullptr);

// Hooks a module's servers into a host: every server offering the Command interface
// becomes a host command of its name; every server offering Package becomes the package
// of the item type of its name (defined from its "super" tag when the host lacks it);
// every server offering SceneItemListener hears the host's scene events; every server
// offering EvalModifier becomes an item modifier of the host's evaluation. Objects are
// made lazily, on first need, and one object per server serves both package and
// listener. ZTRC_FAILED when a command name is already taken (the others still go in).
ZtResult InstallModule(zolt::Host& host, Module& module);

// Unloads a module the host is done with: runs its unload hooks (newest first; one
// that throws does not stop the others) and drops the host's reference. Call it after
// every host that used the module is gone, since the hooks release what the module's
// servers work with. The library itself stays mapped, as objects it made may still be
// referred to; a module loaded again starts afresh and is unloaded the same way.
void UnloadModule(LoadedModule& module);

// For a host stopped by a signal, just before the process ends: removes the files the
// host's image savers are half-way through writing (and makes them refuse new ones), then
// runs the interrupt hooks of every module whose entry succeeded, newest module first,
// which remove what must not outlive the process (temporary files). The modules' other
// threads may still be running. It takes locks: call it from an ordinary thread, never
// from a signal handler.
void RunInterruptCleanup();

// LoadModule, then InstallModule into host.
ZtResult LoadModule(zolt::Host& host, const std::string& path, LoadedModule* out = nullptr,
    std::string* error = nullptr);

// The module that registrations go to: the one whose `initialize` runs right now, else
// a process-wide module for servers registered outside any module entry.
Module& RegisteringModule();

namespace Details {
// Every module whose entry succeeded, newest first, with the process-wide one last.
std::vector<zolt::Ref<Module>> PublishedModules();
// Adds a module whose `initialize` has returned to those searched by zt::FindServer
// and zt::FindSpawner (used by the entry).
void PublishModule(Module& module);
} // namespace Details

// Makes `module` the target of registrations for its lifetime (used by the entry).
class ModuleScope {
public:
    explicit ModuleScope(Module& module);
    ~ModuleScope();
    ModuleScope(const ModuleScope&) = delete;
    ModuleScope& operator=(const ModuleScope&) = delete;

private:
    Module* previous_;
};

} // namespace zt
