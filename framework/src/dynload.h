#pragma once

// The table of the 26 functions of one engine library: the CPU engine linked beside the
// framework, or a library loaded at run time and bound by name.

#include <parvex/parvex_engine.h>

namespace Parvora
{
namespace Details
{

class DynLoad
{
public:
    // Index order of the engine's function table.
    enum Functions
    {
        GetCurrentVersionImpl,
        ContextInitImpl,
        ContextRelease,
        ContextSetCallback,
        ContextMemoryFree,
        ContextTextureRelease,
        ContextRestoreStates,
        HandleInit,
        HandleRelease,
        HandlePushOutputs,
        HandleFlush,
        HandleStart,
        HandleGetState,
        HandleSwitchHard,
        HandleStop,
        HandleGetOutputs,
        HandlePushSetInput,
        HandleGetDesc,
        HandleGetOutputDesc,
        HandleGetInputDesc,
        HandleSyncSetLabel,
        HandleSyncGetLabel,
        HandleGetParentContext,
        HandleTransferCache,
        HandleSetUserData,
        HandleGetUserData,
        FunctionsCount
    };

    template <Functions F>
    struct Signature;

    // Bound to the linked CPU engine.
    DynLoad();

    // Binds the linked CPU engine.
    void setDefaults();
    // Null: the linked CPU engine. Otherwise binds the library behind a dlopen handle by name;
    // false, nothing changed, when a name is missing or the interface version is below 0x10004.
    bool switchLibrary(void* library);

    void* operator[](Functions function) const { return mFunctions[function]; }

    // The function at F with its C signature.
    template <Functions F>
    typename Signature<F>::type get() const
    {
        return reinterpret_cast<typename Signature<F>::type>(mFunctions[F]);
    }

    static const char* const mFuncNames[FunctionsCount];

    void* mFunctions[FunctionsCount];
    EngineVersionInfo mVersion;
};

#define PARVORA_ENGINE_SIGNATURE(index, function)                                                              \
    template <>                                                                                                \
    struct DynLoad::Signature<DynLoad::index>                                                                  \
    {                                                                                                          \
        using type = decltype(&::function);                                                                    \
    };
PARVORA_ENGINE_SIGNATURE(GetCurrentVersionImpl, parvexGetCurrentVersionImpl)
PARVORA_ENGINE_SIGNATURE(ContextInitImpl, parvexContextInitImpl)
PARVORA_ENGINE_SIGNATURE(ContextRelease, parvexContextRelease)
PARVORA_ENGINE_SIGNATURE(ContextSetCallback, parvexContextSetCallback)
PARVORA_ENGINE_SIGNATURE(ContextMemoryFree, parvexContextMemoryFree)
PARVORA_ENGINE_SIGNATURE(ContextTextureRelease, parvexContextTextureRelease)
PARVORA_ENGINE_SIGNATURE(ContextRestoreStates, parvexContextRestoreStates)
PARVORA_ENGINE_SIGNATURE(HandleInit, parvexHandleInit)
PARVORA_ENGINE_SIGNATURE(HandleRelease, parvexHandleRelease)
PARVORA_ENGINE_SIGNATURE(HandlePushOutputs, parvexHandlePushOutputs)
PARVORA_ENGINE_SIGNATURE(HandleFlush, parvexHandleFlush)
PARVORA_ENGINE_SIGNATURE(HandleStart, parvexHandleStart)
PARVORA_ENGINE_SIGNATURE(HandleGetState, parvexHandleGetState)
PARVORA_ENGINE_SIGNATURE(HandleSwitchHard, parvexHandleSwitchHard)
PARVORA_ENGINE_SIGNATURE(HandleStop, parvexHandleStop)
PARVORA_ENGINE_SIGNATURE(HandleGetOutputs, parvexHandleGetOutputs)
PARVORA_ENGINE_SIGNATURE(HandlePushSetInput, parvexHandlePushSetInput)
PARVORA_ENGINE_SIGNATURE(HandleGetDesc, parvexHandleGetDesc)
PARVORA_ENGINE_SIGNATURE(HandleGetOutputDesc, parvexHandleGetOutputDesc)
PARVORA_ENGINE_SIGNATURE(HandleGetInputDesc, parvexHandleGetInputDesc)
PARVORA_ENGINE_SIGNATURE(HandleSyncSetLabel, parvexHandleSyncSetLabel)
PARVORA_ENGINE_SIGNATURE(HandleSyncGetLabel, parvexHandleSyncGetLabel)
PARVORA_ENGINE_SIGNATURE(HandleGetParentContext, parvexHandleGetParentContext)
PARVORA_ENGINE_SIGNATURE(HandleTransferCache, parvexHandleTransferCache)
PARVORA_ENGINE_SIGNATURE(HandleSetUserData, parvexHandleSetUserData)
PARVORA_ENGINE_SIGNATURE(HandleGetUserData, parvexHandleGetUserData)
#undef PARVORA_ENGINE_SIGNATURE

} // namespace Details
} // namespace Parvora
