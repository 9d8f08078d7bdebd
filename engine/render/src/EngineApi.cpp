// The exported C functions of an engine library (all but the version entry, which each
// build compiles with its own identity). No exception crosses this boundary.
#include "EngineContext.h"
#include "EngineHandle.h"
#include "TestHooks.h"
#include "parvex/parvex_engine.h"
#include "parvex/parvex_engine_test.h"
#include "pvx/format/CacheMapping.h"

#include <algorithm>

// Gives each exported function C linkage and keeps it visible from the shared library even when
// the build hides symbols by default.
#define PARVEX_ENGINE_EXPORT extern "C" __attribute__((visibility("default")))

using pvx::render::EngineHandle;

namespace {

// Unlike the linker's wrapper, this one reports every escaping exception as
// Parvex_ErrorOutOfMemory.
template <typename F> uint32_t guarded(F&& f)
{
    try
    {
        return f();
    }
    catch (...)
    {
        return Parvex_ErrorOutOfMemory;
    }
}

} // namespace

PARVEX_ENGINE_EXPORT uint32_t parvexContextInitImpl(ParvexContext_** context, ParvexDevice_* /*device*/,
                                                    uint32_t interfaceVersion, uint32_t platform)
{
    if (!context)
        return Parvex_ErrorInvalidArgument;
    *context = nullptr;
    // Versions below the minimum are rejected, and newer ones pass. The only platform accepted is
    // SystemMemory.
    if (interfaceVersion < PARVEX_ENGINE_INTERFACE_VERSION_MIN || platform != ParvexEngineID_SystemMemory)
        return Parvex_ErrorVersion;
    return guarded([&] {
        *context = new ParvexContext_();
        return uint32_t(Parvex_Success);
    });
}

PARVEX_ENGINE_EXPORT uint32_t parvexContextRelease(ParvexContext_* context)
{
    if (!context)
        return Parvex_ErrorInvalidArgument;
    // The context is reference counted, so release drops a reference through unref instead of
    // deleting it.
    context->unref();
    return Parvex_Success;
}

PARVEX_ENGINE_EXPORT uint32_t parvexContextSetCallback(ParvexContext_* context, uint32_t id, ParvexCallbackFn callback)
{
    if (!context)
        return Parvex_ErrorInvalidArgument;
    return context->context.setCallback(id, callback);
}

PARVEX_ENGINE_EXPORT uint32_t parvexContextMemoryFree(ParvexContext_* context, uint64_t /*bytes*/)
{
    // A valid context always gets ErrorUnsupported here; only a null context gets
    // ErrorInvalidArgument.
    return context ? Parvex_ErrorUnsupported : Parvex_ErrorInvalidArgument;
}

PARVEX_ENGINE_EXPORT uint32_t parvexContextTextureRelease(ParvexContext_* context, const ParvexTexture_* texture)
{
    // The allocator's answer decides the result. Pixels that release does not accept come back as
    // ErrorInvalidArgument, the same as a null pointer.
    if (!context || !texture || !pvx::render::TextureAllocator::release(texture->pixels))
        return Parvex_ErrorInvalidArgument;
    return Parvex_Success;
}

PARVEX_ENGINE_EXPORT uint32_t parvexContextRestoreStates(ParvexContext_* context)
{
    return context ? Parvex_ErrorUnsupported : Parvex_ErrorInvalidArgument;
}

PARVEX_ENGINE_EXPORT uint32_t parvexHandleInit(ParvexHandle_** handle, ParvexContext_* context, const void* binary,
                                               uint64_t size, const ParvexHardResources_* resources)
{
    if (!handle)
        return Parvex_ErrorInvalidArgument;
    *handle = nullptr;
    if (!context || (!binary && size != 0))
        return Parvex_ErrorInvalidArgument;
    // A failure queued by the test hooks is returned before any parsing, with *handle left null.
    // This lets tests force handle creation to fail.
    if (uint32_t failure = pvx::render::testhooks::takeHandleInitFailure())
        return failure;
    return guarded([&] {
        pvx::format::EngineBinary parsed;
        // A binary that does not parse returns ErrorBadBinary, not an exception, and no handle is
        // created.
        if (!pvx::format::readEngineBinary(binary, size_t(size), parsed))
            return uint32_t(Parvex_ErrorBadBinary);
        *handle = new ParvexHandle_(context, std::move(parsed), resources);
        return uint32_t(Parvex_Success);
    });
}

PARVEX_ENGINE_EXPORT uint32_t parvexHandleRelease(ParvexHandle_* handle)
{
    if (!handle)
        return Parvex_ErrorInvalidArgument;
    delete handle;
    return Parvex_Success;
}

PARVEX_ENGINE_EXPORT uint32_t parvexHandlePushOutputs(ParvexHandle_* handle, uint32_t flags, const uint32_t* indices,
                                                      uint32_t count, uintptr_t jobUserData)
{
    if (!handle)
        return Parvex_ErrorInvalidArgument;
    // Pushing outputs can allocate, so it runs inside guarded. flush, start and the other queued
    // calls below follow the same split between wrapped and unwrapped calls.
    return guarded([&] { return handle->handle.pushOutputs(flags, indices, count, jobUserData); });
}

PARVEX_ENGINE_EXPORT uint32_t parvexHandleFlush(ParvexHandle_* handle)
{
    if (!handle)
        return Parvex_ErrorInvalidArgument;
    // flush, stateWord, switchResources, requestStop and takeTexture are called without guarded.
    handle->handle.flush();
    return Parvex_Success;
}

PARVEX_ENGINE_EXPORT uint32_t parvexHandleStart(ParvexHandle_* handle, uint32_t flags)
{
    if (!handle || flags != 0)
        return Parvex_ErrorInvalidArgument;
    return guarded([&] { return handle->handle.start(); });
}

PARVEX_ENGINE_EXPORT uint32_t parvexHandleGetState(ParvexHandle_* handle, const void* /*reserved*/, uint32_t* state)
{
    if (!handle || !state)
        return Parvex_ErrorInvalidArgument;
    *state = handle->handle.stateWord();
    return Parvex_Success;
}

PARVEX_ENGINE_EXPORT uint32_t parvexHandleSwitchHard(ParvexHandle_* handle, uint32_t mode,
                                                     const ParvexHardResources_* resources,
                                                     ParvexHardResources_* previous, uint32_t /*reserved*/)
{
    // PARVEX_SWITCH_HARD_APPLY is the only mode accepted, and the new resources must not be null.
    if (!handle || !resources || mode != PARVEX_SWITCH_HARD_APPLY)
        return Parvex_ErrorInvalidArgument;
    handle->handle.switchResources(*resources, previous);
    return Parvex_Success;
}

PARVEX_ENGINE_EXPORT uint32_t parvexHandleStop(ParvexHandle_* handle, uint32_t mode)
{
    if (!handle || mode != PARVEX_STOP_AFTER_JOB)
        return Parvex_ErrorInvalidArgument;
    handle->handle.requestStop();
    return Parvex_Success;
}

PARVEX_ENGINE_EXPORT uint32_t parvexHandleGetOutputs(ParvexHandle_* handle, uint32_t flags, uint32_t outputIndex,
                                                     uint32_t count, ParvexTexture_* textures)
{
    // Exactly one texture is taken per call, so count must be 1.
    if (!handle || !textures || flags != 0 || count != 1)
        return Parvex_ErrorInvalidArgument;
    return handle->handle.takeTexture(outputIndex, *textures);
}

PARVEX_ENGINE_EXPORT uint32_t parvexHandlePushSetInput(ParvexHandle_* handle, uint32_t flags, uint32_t inputIndex,
                                                       uint32_t type, const void* value, uintptr_t jobUserData)
{
    if (!handle)
        return Parvex_ErrorInvalidArgument;
    return guarded([&] { return handle->handle.pushInput(flags, inputIndex, type, value, jobUserData); });
}

PARVEX_ENGINE_EXPORT uint32_t parvexHandleGetDesc(ParvexHandle_* handle, ParvexHandleDesc_* desc)
{
    if (!handle || !desc)
        return Parvex_ErrorInvalidArgument;
    *desc = ParvexHandleDesc_{};
    // The descriptor was zeroed first, so every field not set here reads zero.
    desc->outputsCount = handle->handle.outputCount();
    desc->inputsCount = handle->handle.inputCount();
    return Parvex_Success;
}

PARVEX_ENGINE_EXPORT uint32_t parvexHandleGetOutputDesc(ParvexHandle_* handle, uint32_t outputIndex,
                                                        ParvexOutputDesc_* desc)
{
    if (!handle || !desc)
        return Parvex_ErrorInvalidArgument;
    // The index is checked against outputCount before output() is called, so valid indices run
    // from 0 to outputCount minus one.
    if (outputIndex >= handle->handle.outputCount())
        return Parvex_ErrorOutOfRange;
    const pvx::format::BinaryOutput& output = handle->handle.output(outputIndex);
    *desc = ParvexOutputDesc_{};
    desc->uid = output.uid;
    desc->initialUid = output.initialUid;
    desc->stateUid = output.stateUid;
    desc->format = output.format;
    desc->mipmaps = output.mipmaps;
    return Parvex_Success;
}

PARVEX_ENGINE_EXPORT uint32_t parvexHandleGetInputDesc(ParvexHandle_* handle, uint32_t inputIndex,
                                                       ParvexInputDesc_* desc)
{
    if (!handle || !desc)
        return Parvex_ErrorInvalidArgument;
    if (inputIndex >= handle->handle.inputCount())
        return Parvex_ErrorOutOfRange;
    const pvx::format::BinaryInput& input = handle->handle.input(inputIndex);
    *desc = ParvexInputDesc_{};
    desc->uid = input.uid;
    desc->initialUid = input.initialUid;
    desc->stateUid = input.stateUid;
    desc->type = input.type;
    return Parvex_Success;
}

PARVEX_ENGINE_EXPORT uint32_t parvexHandleSyncSetLabel(ParvexHandle_* handle, const char* /*label*/)
{
    return handle ? Parvex_ErrorUnsupported : Parvex_ErrorInvalidArgument;
}

PARVEX_ENGINE_EXPORT uint32_t parvexHandleSyncGetLabel(ParvexHandle_* handle, const char** label)
{
    // label gets an empty string whenever a pointer is given, even though the call never succeeds.
    if (label)
        *label = "";
    return handle ? Parvex_ErrorUnsupported : Parvex_ErrorInvalidArgument;
}

PARVEX_ENGINE_EXPORT ParvexContext_* parvexHandleGetParentContext(ParvexHandle_* handle)
{
    return handle ? handle->handle.context() : nullptr;
}

PARVEX_ENGINE_EXPORT uint32_t parvexHandleTransferCache(ParvexHandle_* newHandle, ParvexHandle_* oldHandle,
                                                        const ParvexCacheMapping_* mapping)
{
    if (!newHandle || !oldHandle)
        return Parvex_ErrorInvalidArgument;
    // A null mapping, or moving a handle's cache onto itself, leaves nothing to do and counts as
    // success.
    if (!mapping || newHandle == oldHandle)
        return Parvex_Success;
    return guarded([&] {
        std::vector<pvx::format::CacheKey> keys;
        // A mapping that does not parse returns ErrorInvalidArgument before anything is
        // transferred.
        if (!pvx::format::readCacheMapping(mapping, keys))
            return uint32_t(Parvex_ErrorInvalidArgument);
        // Only entries for the keys in the mapping move from the old handle to the new one.
        newHandle->handle.transferFrom(oldHandle->handle, keys);
        return uint32_t(Parvex_Success);
    });
}

PARVEX_ENGINE_EXPORT uint32_t parvexHandleSetUserData(ParvexHandle_* handle, void* userData)
{
    if (!handle)
        return Parvex_ErrorInvalidArgument;
    handle->handle.setUserData(userData);
    return Parvex_Success;
}

PARVEX_ENGINE_EXPORT uint32_t parvexHandleGetUserData(ParvexHandle_* handle, void** userData)
{
    if (!handle || !userData)
        return Parvex_ErrorInvalidArgument;
    *userData = handle->handle.userData();
    return Parvex_Success;
}

// ---- Test-only exports -------------------------------------------------------------------

PARVEX_ENGINE_EXPORT uint32_t pvxtestLiveTextureCount(ParvexContext_* context, int64_t* count)
{
    // Reports how many textures the context's allocator currently counts as live.
    if (!context || !count)
        return Parvex_ErrorInvalidArgument;
    *count = context->context.allocator().liveCount();
    return Parvex_Success;
}

PARVEX_ENGINE_EXPORT uint32_t pvxtestReadInput(ParvexHandle_* handle, uint32_t inputIndex, uint32_t* words,
                                               uint32_t capacity, uint32_t* count, const ParvexTextureInput_** image)
{
    if (!handle || !count)
        return Parvex_ErrorInvalidArgument;
    if (inputIndex >= handle->handle.inputCount())
        return Parvex_ErrorOutOfRange;
    // The input's declared type decides how the current value is copied out.
    uint32_t type = handle->handle.input(inputIndex).type;
    pvx::render::InputSlot slot = handle->handle.currentValue(inputIndex);
    if (image)
        *image = slot.image;
    *count = 0;
    // For strings, count is the full text length while at most capacity words are written. For
    // example, 10 characters with capacity 4 write 4 words and report 10, so the caller can see
    // the text was cut short.
    if (type == uint32_t(pvx::format::InputType::String))
    {
        *count = uint32_t(slot.value.text.size());
        for (uint32_t i = 0; words && i < std::min(capacity, *count); ++i)
            words[i] = slot.value.text[i];
    }
    else if (pvx::format::isNumericType(type))
    {
        // Numeric values need room for four words. count is the type's component count, while the
        // copy writes the whole raw array.
        if (!words || capacity < 4)
            return Parvex_ErrorInvalidArgument;
        *count = pvx::format::componentCount(type);
        std::copy(slot.value.raw.begin(), slot.value.raw.end(), words);
    }
    // Any other type succeeds with count 0, though image has still been filled in when asked for.
    return Parvex_Success;
}
