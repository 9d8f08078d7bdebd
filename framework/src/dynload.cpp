/*
 * Fills and switches the engine function table. The constructor binds the functions linked into
 * the program. switchLibrary either goes back to those or looks up every name of mFuncNames in a
 * dlopen handle and checks the interface version the library reports. Only then does it replace
 * the whole table and the version at once, so a failed switch leaves the previous binding in
 * place.
 */
#include "dynload.h"

#include <dlfcn.h>

#include <cstring>

namespace Parvora
{
namespace Details
{

// The name at index i must be the function of enum value i in Functions, since switchLibrary
// stores each dlsym result at the index of its name.
const char* const DynLoad::mFuncNames[FunctionsCount] = {
    "parvexGetCurrentVersionImpl", "parvexContextInitImpl",     "parvexContextRelease",
    "parvexContextSetCallback",    "parvexContextMemoryFree",   "parvexContextTextureRelease",
    "parvexContextRestoreStates",  "parvexHandleInit",          "parvexHandleRelease",
    "parvexHandlePushOutputs",     "parvexHandleFlush",         "parvexHandleStart",
    "parvexHandleGetState",        "parvexHandleSwitchHard",    "parvexHandleStop",
    "parvexHandleGetOutputs",      "parvexHandlePushSetInput",  "parvexHandleGetDesc",
    "parvexHandleGetOutputDesc",   "parvexHandleGetInputDesc",  "parvexHandleSyncSetLabel",
    "parvexHandleSyncGetLabel",    "parvexHandleGetParentContext", "parvexHandleTransferCache",
    "parvexHandleSetUserData",     "parvexHandleGetUserData",
};

DynLoad::DynLoad()
{
    setDefaults();
}

void DynLoad::setDefaults()
{
    // Same order as mFuncNames and the Functions enum; memcpy copies the whole array into
    // mFunctions.
    void* const linked[FunctionsCount] = {
        reinterpret_cast<void*>(&::parvexGetCurrentVersionImpl),
        reinterpret_cast<void*>(&::parvexContextInitImpl),
        reinterpret_cast<void*>(&::parvexContextRelease),
        reinterpret_cast<void*>(&::parvexContextSetCallback),
        reinterpret_cast<void*>(&::parvexContextMemoryFree),
        reinterpret_cast<void*>(&::parvexContextTextureRelease),
        reinterpret_cast<void*>(&::parvexContextRestoreStates),
        reinterpret_cast<void*>(&::parvexHandleInit),
        reinterpret_cast<void*>(&::parvexHandleRelease),
        reinterpret_cast<void*>(&::parvexHandlePushOutputs),
        reinterpret_cast<void*>(&::parvexHandleFlush),
        reinterpret_cast<void*>(&::parvexHandleStart),
        reinterpret_cast<void*>(&::parvexHandleGetState),
        reinterpret_cast<void*>(&::parvexHandleSwitchHard),
        reinterpret_cast<void*>(&::parvexHandleStop),
        reinterpret_cast<void*>(&::parvexHandleGetOutputs),
        reinterpret_cast<void*>(&::parvexHandlePushSetInput),
        reinterpret_cast<void*>(&::parvexHandleGetDesc),
        reinterpret_cast<void*>(&::parvexHandleGetOutputDesc),
        reinterpret_cast<void*>(&::parvexHandleGetInputDesc),
        reinterpret_cast<void*>(&::parvexHandleSyncSetLabel),
        reinterpret_cast<void*>(&::parvexHandleSyncGetLabel),
        reinterpret_cast<void*>(&::parvexHandleGetParentContext),
        reinterpret_cast<void*>(&::parvexHandleTransferCache),
        reinterpret_cast<void*>(&::parvexHandleSetUserData),
        reinterpret_cast<void*>(&::parvexHandleGetUserData),
    };
    std::memcpy(mFunctions, linked, sizeof(mFunctions));
    // Zeroed first, so any field the version call does not set reads as zero.
    std::memset(&mVersion, 0, sizeof(mVersion));
    ::parvexGetCurrentVersionImpl(&mVersion, PARVEX_ENGINE_INTERFACE_VERSION);
}

bool DynLoad::switchLibrary(void* library)
{
    // A null handle goes back to the linked engine and always succeeds.
    if (library == nullptr)
    {
        setDefaults();
        return true;
    }
    // Results go into a local array, so a missing name returns false before mFunctions is touched.
    void* found[FunctionsCount];
    for (int i = 0; i < FunctionsCount; ++i)
    {
        found[i] = ::dlsym(library, mFuncNames[i]);
        if (found[i] == nullptr)
            return false;
    }
    EngineVersionInfo version;
    std::memset(&version, 0, sizeof(version));
    // The library's own version function is called through the pointer just found, not through
    // mFunctions, before anything is committed.
    reinterpret_cast<Signature<GetCurrentVersionImpl>::type>(found[GetCurrentVersionImpl])(
        &version, PARVEX_ENGINE_INTERFACE_VERSION);
    if (version.interfaceVersion < PARVEX_ENGINE_INTERFACE_VERSION_MIN)
        return false;
    std::memcpy(mFunctions, found, sizeof(mFunctions));
    mVersion = version;
    return true;
}

} // namespace Details
} // namespace Parvora
