// The version entry of one engine build; its identity comes from compile definitions
// (PVX_ENGINE_ID, PVX_ENGINE_NAME, PVX_ENGINE_DEVICE, PVX_ENGINE_INTERFACE).
#include "parvex/parvex_engine.h"

#ifndef PVX_ENGINE_ID
#error "PVX_ENGINE_ID names the engine of this build"
#endif
#ifndef PVX_ENGINE_INTERFACE
// Without an override, the entry reports the interface version of the header it was built against.
#define PVX_ENGINE_INTERFACE PARVEX_ENGINE_INTERFACE_VERSION
#endif

// The requested interface version is not consulted; the same entry is filled for any caller.
extern "C" __attribute__((visibility("default"))) uint32_t parvexGetCurrentVersionImpl(EngineVersionInfo* version,
                                                                                      uint32_t /*interfaceVersion*/)
{
    if (!version)
        return Parvex_ErrorInvalidArgument;
    *version = EngineVersionInfo{};
    version->engineId = PVX_ENGINE_ID;
    version->name = PVX_ENGINE_NAME;
    version->versionMajor = 1;
    version->versionMinor = 0;
    version->versionPatch = 0;
    // This is the compile date of this file, so it changes only when this file is rebuilt.
    version->buildDate = __DATE__;
    version->deviceName = PVX_ENGINE_DEVICE;
    version->buildNumber = 1;
    version->platform = ParvexEngineID_SystemMemory;
    version->interfaceVersion = PVX_ENGINE_INTERFACE;
    return Parvex_Success;
}
