/*
 * Keeps each module's named server and spawner factories and its unload and interrupt hooks. Also
 * keeps a process-wide table holding the module now registering (set by ModuleScope), the
 * published modules in load order, and a "(process)" module made on demand; every access to the
 * table happens under one mutex. LoadModule opens a shared library, calls its entry and returns
 * the module, and the host overload then installs it. UnloadModule runs the unload hooks and drops
 * the reference. RunInterruptCleanup removes half-written files and then runs the interrupt hooks
 * of every listed module.
 */
#include "zolt/server/Module.h"

#include <dlfcn.h>

#include <algorithm>
#include <mutex>

#include "image/FilesBeingWritten.h"
#include "zolt/server/ServerFactory.h"

namespace zt {

namespace {

struct ModuleTable {
    std::mutex mutex;
    std::vector<zolt::Ref<Module>> published; // oldest first
    // Non-null only inside a ModuleScope; while set, registrations go to this module.
    Module* registering = nullptr;
    // Receives the registrations made outside any scope.
    zolt::Ref<Module> process;
};

ModuleTable& table()
{
    static ModuleTable* t = new ModuleTable(); // never destroyed: factories outlive statics
    return *t;
}

// The loader's reason without the "PATH: " it starts with, so callers can name the file once.
std::string WithoutPathPrefix(const std::string& why, const std::string& path)
{
    const std::string prefix = path + ": ";
    // For example, path "a.so" with reason "a.so: bad file" gives "bad file". A reason without the
    // prefix is returned unchanged.
    return why.compare(0, prefix.size(), prefix) == 0 ? why.substr(prefix.size()) : why;
}

} // namespace

Module::Module(std::string name) : name_(std::move(name))
{
}

Module::~Module() = default;

ZtResult Module::addServer(const std::string& name, zolt::Ref<ServerFactory> factory)
{
    if (name.empty() || !factory)
        return ZTRC_INVALIDARG;
    // A duplicate name is refused with ZTRC_FAILED, and the first factory stays.
    if (server(name))
        return ZTRC_FAILED;
    // The factory records every name it is registered under, and ServerOf matches against these
    // names.
    factory->AddName(name);
    servers_.push_back({name, std::move(factory)});
    return ZT_OK;
}

ZtResult Module::addSpawner(const std::string& name, zolt::Ref<ServerFactory> factory)
{
    if (name.empty() || !factory)
        return ZTRC_INVALIDARG;
    if (spawner(name))
        return ZTRC_FAILED;
    factory->AddName(name);
    spawners_.push_back({name, std::move(factory)});
    return ZT_OK;
}

std::vector<std::string> Module::serverNames() const
{
    std::vector<std::string> out;
    for (const Entry& e : servers_)
        out.push_back(e.name);
    return out;
}

std::vector<std::string> Module::spawnerNames() const
{
    std::vector<std::string> out;
    for (const Entry& e : spawners_)
        out.push_back(e.name);
    return out;
}

ServerFactory* Module::server(const std::string& name) const
{
    for (const Entry& e : servers_) {
        if (e.name == name)
            return e.factory.get();
    }
    return nullptr;
}

ServerFactory* Module::spawner(const std::string& name) const
{
    for (const Entry& e : spawners_) {
        if (e.name == name)
            return e.factory.get();
    }
    return nullptr;
}

bool Module::isSpawnerOnly(const std::string& name) const
{
    return spawner(name) && !server(name);
}

ZtResult Module::addUnloadHook(void (*hook)())
{
    if (!hook)
        return ZTRC_INVALIDARG;
    unloadHooks_.push_back(hook);
    return ZT_OK;
}

void Module::runUnloadHooks() const
{
    // Hooks run in reverse order of registration.
    for (auto it = unloadHooks_.rbegin(); it != unloadHooks_.rend(); ++it) {
        try {
            (*it)();
        } catch (...) {
            // The module goes all the same; the other hooks still release their part.
        }
    }
}

ZtResult Module::addInterruptHook(void (*hook)())
{
    if (!hook)
        return ZTRC_INVALIDARG;
    std::lock_guard<std::mutex> lock(interruptMutex_);
    interruptHooks_.push_back(hook);
    return ZT_OK;
}

void Module::runInterruptHooks() const
{
    // The hooks are copied under the lock and run without it, so a hook that adds another hook
    // does not block on interruptMutex_.
    std::vector<void (*)()> hooks;
    {
        std::lock_guard<std::mutex> lock(interruptMutex_);
        hooks = interruptHooks_;
    }
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) {
        try {
            (*it)();
        } catch (...) {
            // The process ends all the same; the other hooks still remove their part.
        }
    }
}

Module& RegisteringModule()
{
    ModuleTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    // Inside a ModuleScope the scoped module receives registrations; otherwise the process module
    // does, made here on first use.
    if (t.registering)
        return *t.registering;
    if (!t.process)
        t.process = zolt::makeRef<Module>("(process)");
    return *t.process;
}

namespace Details {

std::vector<zolt::Ref<Module>> PublishedModules()
{
    ModuleTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    std::vector<zolt::Ref<Module>> out;
    // Order: the module still registering, then the published modules newest first, then the
    // process module.
    if (t.registering)
        out.emplace_back(t.registering);
    for (auto it = t.published.rbegin(); it != t.published.rend(); ++it)
        out.push_back(*it);
    if (t.process)
        out.push_back(t.process);
    return out;
}

void PublishModule(Module& module)
{
    ModuleTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    zolt::Ref<Module> ref(&module);
    // Publishing the same module again keeps its first position.
    if (std::find(t.published.begin(), t.published.end(), ref) == t.published.end())
        t.published.push_back(ref);
}

} // namespace Details

ModuleScope::ModuleScope(Module& module)
{
    ModuleTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    // Scopes nest, because the destructor restores the previous target.
    previous_ = t.registering;
    t.registering = &module;
}

ModuleScope::~ModuleScope()
{
    ModuleTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.registering = previous_;
}

ZtResult LoadModule(const std::string& path, LoadedModule& out, std::string* error)
{
    auto fail = [&](ZtResult rc, const std::string& why) {
        if (error)
            *error = why;
        return rc;
    };
    // RTLD_NOW resolves every symbol at load time, so an unresolved symbol fails here. RTLD_LOCAL
    // keeps the library's symbols out of lookups for libraries loaded later.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        // dlerror can return null, and a generic reason is used then.
        return fail(ZTRC_NOTFOUND, why ? WithoutPathPrefix(why, path) : "cannot be opened");
    }
    auto entry = reinterpret_cast<ZtModuleEntryFn>(dlsym(handle, ZT_MODULE_ENTRY));
    if (!entry) {
        // The entry has not run yet, so nothing from the library is in use and it can be closed
        // again.
        dlclose(handle);
        return fail(ZTRC_NOTFOUND, std::string("exports no ") + ZT_MODULE_ENTRY);
    }
    // From here on the library stays loaded: its code may have made objects.
    Module* raw = nullptr;
    ZtResult rc = entry(ZT_SDK_VERSION, &raw);
    // A success that returns a null module counts as ZTRC_FAILED. A failure that still returned a
    // module drops that reference.
    if (ZtFailed(rc) || !raw) {
        if (raw)
            raw->release();
        return fail(ZtFailed(rc) ? rc : ZTRC_FAILED, "the module entry failed");
    }
    out.path = path;
    out.handle = handle;
    out.module = zolt::Ref<Module>(raw);
    raw->release(); // the entry's reference, now held by out.module
    if (error)
        error->clear();
    return ZT_OK;
}

void UnloadModule(LoadedModule& module)
{
    if (module.module)
        module.module->runUnloadHooks();
    module.module.reset();
}

void RunInterruptCleanup()
{
    // The half-written files go first: a saver that renames one afterwards then fails
    // instead of bringing back a file that a hook has just removed.
    zolt::host::RemoveFilesBeingWritten();
    // Covers the registering and process modules as well as the published ones, in
    // PublishedModules order.
    for (const zolt::Ref<Module>& module : Details::PublishedModules())
        module->runInterruptHooks();
}

ZtResult LoadModule(zolt::Host& host, const std::string& path, LoadedModule* out, std::string* error)
{
    LoadedModule loaded;
    ZtResult rc = LoadModule(path, loaded, error);
    if (ZtFailed(rc))
        return rc;
    // out receives the loaded module whether or not installing succeeds, and the InstallModule
    // result is what gets returned.
    rc = InstallModule(host, *loaded.module);
    if (out)
        *out = loaded;
    return rc;
}

} // namespace zt
