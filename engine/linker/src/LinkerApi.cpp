// The exported C functions of the linker: argument checks, then the handle's work.
// No exception crosses this boundary.
#include "LinkerHandle.h"
#include "parvex/parvex_linker.h"

#include <new>

// Gives each exported function C linkage and keeps it visible from the shared library even when
// the build hides symbols by default.
#define PARVEX_LINKER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Runs f and turns any exception that escapes it into a status code. Only the work that can throw
// is wrapped: the pointer checks in each entry point run before it.
template <typename F> uint32_t guarded(F&& f)
{
    try
    {
        return f();
    }
    catch (const std::bad_alloc&)
    {
        return ParvexLinker_ErrorOutOfMemory;
    }
    catch (...)
    {
        // Every exception other than std::bad_alloc is reported as ErrorMalformed, since parsing
        // and session work are what run inside.
        return ParvexLinker_ErrorMalformed;
    }
}

} // namespace

PARVEX_LINKER_EXPORT uint32_t parvexLinkerContextInit(ParvexLinkerContext_** context, uint32_t apiVersion,
                                                      uint32_t engineId)
{
    // Every out-pointer entry point clears its result before any later check, so on each failure
    // after this point the caller reads null. This also holds when new throws inside guarded.
    if (!context)
        return ParvexLinker_ErrorInvalidArgument;
    *context = nullptr;
    if (apiVersion != PARVEX_LINKER_API_VERSION)
        return ParvexLinker_ErrorVersion;
    // The LinkerContext sits behind a shared_ptr, and each handle made from this context holds its
    // own copy of that pointer.
    return guarded([&] {
        *context = new ParvexLinkerContext_{std::make_shared<pvx::linker::LinkerContext>(engineId)};
        return uint32_t(ParvexLinker_Success);
    });
}

PARVEX_LINKER_EXPORT uint32_t parvexLinkerContextSetOption(ParvexLinkerContext_* context, uint32_t option,
                                                           uint32_t value)
{
    if (!context)
        return ParvexLinker_ErrorInvalidArgument;
    // This call is not wrapped in guarded; the context's own status comes back unchanged.
    return context->context->setOption(option, value);
}

PARVEX_LINKER_EXPORT uint32_t parvexLinkerContextSetCallback(ParvexLinkerContext_* context, uint32_t id,
                                                             ParvexLinkerCallbackFn callback)
{
    if (!context)
        return ParvexLinker_ErrorInvalidArgument;
    return context->context->setCallback(id, callback);
}

PARVEX_LINKER_EXPORT uint32_t parvexLinkerContextRelease(ParvexLinkerContext_* context)
{
    if (!context)
        return ParvexLinker_ErrorInvalidArgument;
    // Only the wrapper and its shared_ptr copy are deleted. Handles made from this context still
    // hold references, so the LinkerContext outlives this call until they are released.
    delete context;
    return ParvexLinker_Success;
}

PARVEX_LINKER_EXPORT uint32_t parvexLinkerHandleInit(ParvexLinkerHandle_** handle, ParvexLinkerContext_* context)
{
    if (!handle)
        return ParvexLinker_ErrorInvalidArgument;
    *handle = nullptr;
    if (!context)
        return ParvexLinker_ErrorInvalidArgument;
    return guarded([&] {
        *handle = new ParvexLinkerHandle_(context->context);
        return uint32_t(ParvexLinker_Success);
    });
}

PARVEX_LINKER_EXPORT uint32_t parvexLinkerHandleSetUserData(ParvexLinkerHandle_* handle, void* userData)
{
    if (!handle)
        return ParvexLinker_ErrorInvalidArgument;
    handle->handle.setUserData(userData);
    return ParvexLinker_Success;
}

PARVEX_LINKER_EXPORT uint32_t parvexLinkerHandleGetUserData(ParvexLinkerHandle_* handle, void** userData)
{
    if (!handle || !userData)
        return ParvexLinker_ErrorInvalidArgument;
    *userData = handle->handle.userData();
    return ParvexLinker_Success;
}

PARVEX_LINKER_EXPORT uint32_t parvexLinkerHandlePushAssemblyMemory(ParvexLinkerHandle_* handle, const void* bytes,
                                                                   uint64_t size)
{
    if (!handle)
        return ParvexLinker_ErrorInvalidArgument;
    // This only parses the archive and reports its parts through the context callbacks. It does
    // not add an assembly to a session.
    return guarded([&] { return handle->handle.openArchive(bytes, size); });
}

PARVEX_LINKER_EXPORT uint32_t parvexLinkerHandleSelectOutputs(ParvexLinkerHandle_* handle, uint32_t mode,
                                                              uint32_t uid)
{
    if (!handle)
        return ParvexLinker_ErrorInvalidArgument;
    // Mode NewSession replaces any session in progress; mode Output needs a session and selects
    // one uid in it.
    return guarded([&] { return handle->handle.selectOutputs(mode, uid); });
}

PARVEX_LINKER_EXPORT uint32_t parvexLinkerHandlePushAssemblyEx(ParvexLinkerHandle_* handle,
                                                               const ParvexLinkerAssembly_* record)
{
    if (!handle || !record)
        return ParvexLinker_ErrorInvalidArgument;
    return guarded([&] { return handle->handle.pushAssembly(*record); });
}

PARVEX_LINKER_EXPORT uint32_t parvexLinkerHandleCreateOutputEx(ParvexLinkerHandle_* handle, uint32_t* uid,
                                                               const ParvexLinkerOutputOptions_* options)
{
    if (!handle || !uid || !options)
        return ParvexLinker_ErrorInvalidArgument;
    return guarded([&] { return handle->handle.createOutput(*uid, *options); });
}

PARVEX_LINKER_EXPORT uint32_t parvexLinkerHandleSetOutputFormat(ParvexLinkerHandle_* handle, uint32_t uid,
                                                                int32_t format, int32_t mipmaps)
{
    if (!handle)
        return ParvexLinker_ErrorInvalidArgument;
    return guarded([&] { return handle->handle.setOutputFormat(uid, format, mipmaps); });
}

PARVEX_LINKER_EXPORT uint32_t parvexLinkerHandleLink(ParvexLinkerHandle_* handle, const void** data, uint64_t* size)
{
    if (!handle || !data || !size)
        return ParvexLinker_ErrorInvalidArgument;
    // On success, data and size point into the handle's own buffer. They stay valid until the next
    // link on this handle or until the handle is released.
    return guarded([&] { return handle->handle.link(*data, *size); });
}

PARVEX_LINKER_EXPORT uint32_t parvexLinkerHandleGetCacheMapping(ParvexLinkerHandle_* handle,
                                                                ParvexCacheMapping_** mapping, uint32_t flags,
                                                                ParvexCacheMapping_* /*previous*/)
{
    // The previous mapping argument is ignored. The result is built from the handle's last two
    // link results, and the pointer into the handle's buffer is replaced by the next call.
    if (!handle || !mapping || flags != 0)
        return ParvexLinker_ErrorInvalidArgument;
    return guarded([&] { return handle->handle.cacheMapping(*mapping); });
}

PARVEX_LINKER_EXPORT uint32_t parvexLinkerHandleRelease(ParvexLinkerHandle_* handle)
{
    if (!handle)
        return ParvexLinker_ErrorInvalidArgument;
    delete handle;
    return ParvexLinker_Success;
}
