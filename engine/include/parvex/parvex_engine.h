/*
 * Parvex engine C interface: the 26 functions that an engine library exports
 * (libparvex_cpurend, libparvex_gpurend.dylib), their records, constants and
 * callback ids. Every function returns a ParvexResult code (0 on success)
 * unless its comment says otherwise. Null handles and contexts are refused
 * with Parvex_ErrorInvalidArgument, never dereferenced.
 */
#ifndef PARVEX_ENGINE_H
#define PARVEX_ENGINE_H

#include <stddef.h>
#include <stdint.h>

#ifndef PARVEX_STATIC_ASSERT
#ifdef __cplusplus
#define PARVEX_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define PARVEX_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Versions and identities ------------------------------------------------ */

/* Interface version the framework passes and expects (version record, context init). */
#define PARVEX_ENGINE_INTERFACE_VERSION 0x10005u
/* Lowest interface version a binder accepts in the version record. */
#define PARVEX_ENGINE_INTERFACE_VERSION_MIN 0x10004u

/* Engine ids (field engineId of EngineVersionInfo). 1 and 7 are GPU engines. */
enum ParvexEngineId
{
    ParvexEngineId_Gpu = 1,
    ParvexEngineId_Cpu = 2,
    ParvexEngineId_GpuCompute = 7
};

/* Platform of an engine and of its textures (field platform of EngineVersionInfo).
   0: textures are ParvexTexture_ records in system memory. Both builds report 0. */
typedef enum ParvexEngineIDEnum
{
    ParvexEngineID_SystemMemory = 0
} ParvexEngineIDEnum;

/* ---- Result codes ------------------------------------------------------------ */

enum ParvexResult
{
    Parvex_Success = 0,
    Parvex_ErrorInvalidArgument = 1, /* null handle, context or out pointer; bad flags */
    Parvex_ErrorVersion = 2,         /* interface version or platform not served */
    Parvex_ErrorBadBinary = 3,       /* engine binary does not parse */
    Parvex_ErrorOutOfRange = 4,      /* input or output index beyond the handle's counts */
    Parvex_ErrorTypeMismatch = 5,    /* input type code differs from the input's type */
    Parvex_ErrorNotAvailable = 6,    /* nothing to hand out (no pending texture) */
    Parvex_ErrorStopped = 7,         /* Start returned on a stop request; jobs remain queued */
    Parvex_ErrorUnsupported = 8,     /* never-called entry points and unknown modes */
    Parvex_ErrorOutOfMemory = 9      /* the allocation callback returned null */
};

/* ---- Input types (ParvexInputType) --------------------------------------------- */

typedef enum ParvexInputType
{
    InputType_Float = 0,
    InputType_Float2 = 1,
    InputType_Float3 = 2,
    InputType_Float4 = 3,
    InputType_Integer = 4,
    InputType_Image = 5,
    InputType_String = 6,
    InputType_Integer2 = 8,
    InputType_Integer3 = 9,
    InputType_Integer4 = 10
} ParvexInputType;

/* ---- Pixel formats and channel orders ------------------------------------------ */

/* Formats the engines compute. Other codes (compressed, half and float formats)
   exist in archives of other tools; these engines refuse them. */
enum ParvexPixelFormat
{
    ParvexPixelFormat_RGBA8 = 0,
    ParvexPixelFormat_RGB8 = 8,
    ParvexPixelFormat_L8 = 12,
    ParvexPixelFormat_RGBA16 = 16,
    ParvexPixelFormat_L16 = 28
};

/* Channel order byte: two bits per destination channel naming its source channel. */
#define PARVEX_CHANNEL_ORDER_RGBA 0xE4u
#define PARVEX_CHANNEL_ORDER_BGRA 0xC6u

/* ---- Flags ---------------------------------------------------------------------- */

/* Push flag of parvexHandlePushSetInput and parvexHandlePushOutputs: a hint.
   Nothing is queued, no callback follows, an input is not reset. */
#define PARVEX_PUSH_HINT 2048u
/* State word flag of parvexHandleGetState: the hard resources are below what the
   engine needs (memory budget below PARVEX_MIN_MEMORY_BUDGET). */
#define PARVEX_STATE_INSUFFICIENT_RESOURCES 8u
#define PARVEX_MIN_MEMORY_BUDGET 0x1000000ull /* 16 MiB */

/* Mode of parvexHandleStop: stop after the input job or the output being computed. */
#define PARVEX_STOP_AFTER_JOB 1u
/* Mode of parvexHandleSwitchHard: apply the record to the following jobs. */
#define PARVEX_SWITCH_HARD_APPLY 1u

/* ---- Callback ids (parvexContextSetCallback) ------------------------------------ */

enum ParvexCallbackId
{
    ParvexCallback_OutputCompleted = 2, /* ParvexOutputCompletedFn */
    ParvexCallback_JobCompleted = 4,    /* ParvexJobCompletedFn */
    ParvexCallback_Allocate = 5,        /* ParvexAllocateFn: texture pixels */
    ParvexCallback_Free = 6,            /* ParvexFreeFn: pixels from ParvexAllocateFn */
    ParvexCallback_InputImageLock = 9,  /* ParvexInputImageLockFn */
    ParvexCallback_InputImageUnlock = 10, /* ParvexInputImageUnlockFn */
    ParvexCallback_CacheEvict = 11      /* ParvexCacheEvictFn: no render cache; called only by test hooks */
};

/* ---- Opaque types ----------------------------------------------------------------- */

typedef struct ParvexContext_ ParvexContext_;
typedef struct ParvexHandle_ ParvexHandle_;
/* Made by the linker (parvexLinkerHandleGetCacheMapping), read by parvexHandleTransferCache. */
typedef struct ParvexCacheMapping_ ParvexCacheMapping_;

/* ---- Records ---------------------------------------------------------------------- */

/* A computed texture or the texture part of an input image. Pixels are tightly
   packed rows of the base level, row 0 (the top of the picture) first. */
typedef struct ParvexTexture_
{
    void* pixels;         /* 0 */
    uint16_t width;       /* 8 */
    uint16_t height;      /* 10 */
    uint8_t format;       /* 12: ParvexPixelFormat */
    uint8_t channelOrder; /* 13: PARVEX_CHANNEL_ORDER_* */
    uint8_t mipmaps;      /* 14: levels present (computed textures: 1) */
    uint8_t reserved;     /* 15 */
} ParvexTexture_;
PARVEX_STATIC_ASSERT(sizeof(ParvexTexture_) == 16, "ParvexTexture_ size");
PARVEX_STATIC_ASSERT(offsetof(ParvexTexture_, width) == 8, "ParvexTexture_ width");
PARVEX_STATIC_ASSERT(offsetof(ParvexTexture_, height) == 10, "ParvexTexture_ height");
PARVEX_STATIC_ASSERT(offsetof(ParvexTexture_, format) == 12, "ParvexTexture_ format");
PARVEX_STATIC_ASSERT(offsetof(ParvexTexture_, channelOrder) == 13, "ParvexTexture_ channelOrder");
PARVEX_STATIC_ASSERT(offsetof(ParvexTexture_, mipmaps) == 14, "ParvexTexture_ mipmaps");

/* The value pushed for an image input. The engine reads it only between the lock
   and unlock callbacks and hands the same address to both. */
typedef struct ParvexTextureInput_
{
    ParvexTexture_ texture; /* 0 */
    uint32_t level0Width;   /* 16 */
    uint32_t level0Height;  /* 20 */
    uint8_t pixelFormat;    /* 24 */
    uint8_t mipmapCount;    /* 25 */
    uint8_t reserved[22];   /* 26..47: zero */
} ParvexTextureInput_;
PARVEX_STATIC_ASSERT(sizeof(ParvexTextureInput_) == 48, "ParvexTextureInput_ size");
PARVEX_STATIC_ASSERT(offsetof(ParvexTextureInput_, level0Width) == 16, "ParvexTextureInput_ level0Width");
PARVEX_STATIC_ASSERT(offsetof(ParvexTextureInput_, level0Height) == 20, "ParvexTextureInput_ level0Height");
PARVEX_STATIC_ASSERT(offsetof(ParvexTextureInput_, pixelFormat) == 24, "ParvexTextureInput_ pixelFormat");
PARVEX_STATIC_ASSERT(offsetof(ParvexTextureInput_, mipmapCount) == 25, "ParvexTextureInput_ mipmapCount");

/* Version record filled by parvexGetCurrentVersionImpl. Texts point into the
   engine library and are never null. */
typedef struct EngineVersionInfo
{
    uint32_t engineId;         /* 0: ParvexEngineId */
    uint32_t reserved0;        /* 4 */
    const char* name;          /* 8 */
    uint32_t versionMajor;     /* 16 */
    uint32_t versionMinor;     /* 20 */
    uint32_t versionPatch;     /* 24 */
    uint32_t reserved1;        /* 28 */
    const char* buildDate;     /* 32 */
    const char* deviceName;    /* 40 */
    uint32_t buildNumber;      /* 48 */
    uint32_t platform;         /* 52: ParvexEngineIDEnum */
    uint32_t interfaceVersion; /* 56 */
    uint32_t reserved2;        /* 60 */
} EngineVersionInfo;
PARVEX_STATIC_ASSERT(sizeof(EngineVersionInfo) == 64, "EngineVersionInfo size");
PARVEX_STATIC_ASSERT(offsetof(EngineVersionInfo, name) == 8, "EngineVersionInfo name");
PARVEX_STATIC_ASSERT(offsetof(EngineVersionInfo, versionMajor) == 16, "EngineVersionInfo versionMajor");
PARVEX_STATIC_ASSERT(offsetof(EngineVersionInfo, versionMinor) == 20, "EngineVersionInfo versionMinor");
PARVEX_STATIC_ASSERT(offsetof(EngineVersionInfo, versionPatch) == 24, "EngineVersionInfo versionPatch");
PARVEX_STATIC_ASSERT(offsetof(EngineVersionInfo, buildDate) == 32, "EngineVersionInfo buildDate");
PARVEX_STATIC_ASSERT(offsetof(EngineVersionInfo, deviceName) == 40, "EngineVersionInfo deviceName");
PARVEX_STATIC_ASSERT(offsetof(EngineVersionInfo, buildNumber) == 48, "EngineVersionInfo buildNumber");
PARVEX_STATIC_ASSERT(offsetof(EngineVersionInfo, platform) == 52, "EngineVersionInfo platform");
PARVEX_STATIC_ASSERT(offsetof(EngineVersionInfo, interfaceVersion) == 56, "EngineVersionInfo interfaceVersion");

/* Hardware resources given to parvexHandleInit and parvexHandleSwitchHard. Each output's rows are
   shared out over as many threads as coreExcluded has zero bytes (at least one, at most the
   machine's cores); the bytes computed do not depend on that number. */
typedef struct ParvexHardResources_
{
    uint32_t reserved0;        /* 0 */
    uint8_t coreExcluded[32];  /* 4: byte i is 0 when core i may be used, 1 otherwise */
    uint8_t reserved1[36];     /* 36 */
    uint64_t memoryBudget;     /* 72: bytes */
    uint64_t memoryBudgetMax;  /* 80: bytes */
    uint8_t reserved2[24];     /* 88 */
} ParvexHardResources_;
PARVEX_STATIC_ASSERT(sizeof(ParvexHardResources_) == 112, "ParvexHardResources_ size");
PARVEX_STATIC_ASSERT(offsetof(ParvexHardResources_, coreExcluded) == 4, "ParvexHardResources_ coreExcluded");
PARVEX_STATIC_ASSERT(offsetof(ParvexHardResources_, memoryBudget) == 72, "ParvexHardResources_ memoryBudget");
PARVEX_STATIC_ASSERT(offsetof(ParvexHardResources_, memoryBudgetMax) == 80, "ParvexHardResources_ memoryBudgetMax");

/* Device record given to parvexContextInitImpl; these engines read nothing from it. */
typedef struct ParvexDevice_
{
    void* nativeDevice; /* 0 */
    uint32_t flags;     /* 8 */
    uint32_t reserved;  /* 12 */
} ParvexDevice_;
PARVEX_STATIC_ASSERT(sizeof(ParvexDevice_) == 16, "ParvexDevice_ size");

/* Handle descriptions: 32 bytes each. */
typedef struct ParvexHandleDesc_
{
    uint32_t outputsCount; /* 0 */
    uint32_t inputsCount;  /* 4 */
    uint32_t reserved[6];  /* 8 */
} ParvexHandleDesc_;
PARVEX_STATIC_ASSERT(sizeof(ParvexHandleDesc_) == 32, "ParvexHandleDesc_ size");
PARVEX_STATIC_ASSERT(offsetof(ParvexHandleDesc_, inputsCount) == 4, "ParvexHandleDesc_ inputsCount");

typedef struct ParvexOutputDesc_
{
    uint32_t uid;         /* 0: uid inside the engine binary (translated) */
    uint32_t initialUid;  /* 4: uid in the archive */
    uint32_t stateUid;    /* 8: graph state that pushed its assembly */
    int32_t format;       /* 12: ParvexPixelFormat */
    uint32_t mipmaps;     /* 16 */
    uint32_t reserved[3]; /* 20 */
} ParvexOutputDesc_;
PARVEX_STATIC_ASSERT(sizeof(ParvexOutputDesc_) == 32, "ParvexOutputDesc_ size");
PARVEX_STATIC_ASSERT(offsetof(ParvexOutputDesc_, uid) == 0, "ParvexOutputDesc_ uid");

typedef struct ParvexInputDesc_
{
    uint32_t uid;         /* 0: uid inside the engine binary (translated) */
    uint32_t initialUid;  /* 4: uid in the archive */
    uint32_t stateUid;    /* 8 */
    uint32_t type;        /* 12: ParvexInputType */
    uint32_t reserved[4]; /* 16 */
} ParvexInputDesc_;
PARVEX_STATIC_ASSERT(sizeof(ParvexInputDesc_) == 32, "ParvexInputDesc_ size");
PARVEX_STATIC_ASSERT(offsetof(ParvexInputDesc_, uid) == 0, "ParvexInputDesc_ uid");

/* ---- Callback signatures ------------------------------------------------------------ */

/* Generic callback pointer taken by parvexContextSetCallback; cast the typed one to it. */
typedef void (*ParvexCallbackFn)(void);

/* 2: one output of an output job was computed; its texture is taken with
   parvexHandleGetOutputs(handle, 0, outputIndex, 1, ...) during the call, else it is freed. */
typedef void (*ParvexOutputCompletedFn)(ParvexHandle_* handle, uint32_t outputIndex, uintptr_t jobUserData);
/* 4: one queued job (input or output job) is finished. */
typedef void (*ParvexJobCompletedFn)(ParvexHandle_* handle, uintptr_t jobUserData);
/* 5 and 6: texture pixel memory; may be called from any thread. */
typedef void* (*ParvexAllocateFn)(uint64_t size, uint64_t alignment);
typedef void (*ParvexFreeFn)(void* pointer);
/* 9: *record holds the pushed record; the callee may leave it or replace it.
   preferred is always null with these engines. */
typedef void (*ParvexInputImageLockFn)(ParvexHandle_* handle, uintptr_t jobUserData, uint32_t inputIndex,
                                       const ParvexTextureInput_** record, const ParvexTextureInput_* preferred);
/* 10: the record given by the matching lock, on the same thread. */
typedef void (*ParvexInputImageUnlockFn)(ParvexHandle_* handle, uintptr_t jobUserData, uint32_t inputIndex,
                                         const ParvexTextureInput_* record);
/* 11: bit 0 store, bit 1 fetch, bit 2 remove. */
typedef void (*ParvexCacheEvictFn)(ParvexHandle_* handle, uint32_t flags, uint32_t itemUid, void* buffer,
                                   uint64_t size);

/* ---- The 26 functions, in binding-table order ------------------------------------------ */

/* 0: fills *version. Invalid argument when version is null. interfaceVersion is the caller's. */
uint32_t parvexGetCurrentVersionImpl(EngineVersionInfo* version, uint32_t interfaceVersion);
/* 1: makes a context. Version error unless interfaceVersion >= PARVEX_ENGINE_INTERFACE_VERSION_MIN
   and platform is ParvexEngineID_SystemMemory; *context is null on failure. device may be null. */
uint32_t parvexContextInitImpl(ParvexContext_** context, ParvexDevice_* device, uint32_t interfaceVersion,
                               uint32_t platform);
/* 2: releases the context. Textures it made stay valid until parvexContextTextureRelease. */
uint32_t parvexContextRelease(ParvexContext_* context);
/* 3: installs (or, with null, removes) the callback of ParvexCallbackId id.
   Out of range for an unknown id. Set callbacks before the first handle computes. */
uint32_t parvexContextSetCallback(ParvexContext_* context, uint32_t id, ParvexCallbackFn callback);
/* 4: not used by the framework: Unsupported. */
uint32_t parvexContextMemoryFree(ParvexContext_* context, uint64_t bytes);
/* 5: frees a texture computed by any context of this library, also after that context was released.
   Invalid argument, freeing nothing, for a null texture or pixel pointer, a texture not made by this
   library or one released already; the memory around a refused pointer is never read. */
uint32_t parvexContextTextureRelease(ParvexContext_* context, const ParvexTexture_* texture);
/* 6: not used by the framework: Unsupported. */
uint32_t parvexContextRestoreStates(ParvexContext_* context);
/* 7: makes a handle running the engine binary (copied); every input starts at its default.
   Bad binary when it does not parse; *handle is null on failure. resources may be null. */
uint32_t parvexHandleInit(ParvexHandle_** handle, ParvexContext_* context, const void* binary, uint64_t size,
                          const ParvexHardResources_* resources);
/* 8: releases the handle and drops its queued jobs without callbacks. */
uint32_t parvexHandleRelease(ParvexHandle_* handle);
/* 9: flags 0 queues one output job computing indices[0..count) in order (Out of range when an
   index is beyond the outputs, Invalid argument for count 0, nothing queued then).
   PARVEX_PUSH_HINT: a hint; nothing is queued and no callback follows. */
uint32_t parvexHandlePushOutputs(ParvexHandle_* handle, uint32_t flags, const uint32_t* indices, uint32_t count,
                                 uintptr_t jobUserData);
/* 10: drops every queued job without callbacks and clears a pending stop request. */
uint32_t parvexHandleFlush(ParvexHandle_* handle);
/* 11: computes queued jobs first in first out on the calling thread. An input job applies its
   value, then calls callback 4 once. An output job computes each index and calls callback 2 for
   it, then callback 4 once. Returns Success when the queue is empty, Stopped when a stop request
   ended it (the remaining jobs, and the outputs of an output job not computed yet, stay queued
   for the next Start, which makes the job's callback 4 when it finishes it). flags must be 0. */
uint32_t parvexHandleStart(ParvexHandle_* handle, uint32_t flags);
/* 12: *state: PARVEX_STATE_INSUFFICIENT_RESOURCES when the memory budget of the current hard
   resources is below PARVEX_MIN_MEMORY_BUDGET, else 0. reserved is ignored. */
uint32_t parvexHandleGetState(ParvexHandle_* handle, const void* reserved, uint32_t* state);
/* 13: mode PARVEX_SWITCH_HARD_APPLY replaces the hard resources; when previous is not null it
   receives the former record. Invalid argument for another mode or a null record. */
uint32_t parvexHandleSwitchHard(ParvexHandle_* handle, uint32_t mode, const ParvexHardResources_* resources,
                                ParvexHardResources_* previous, uint32_t reserved);
/* 14: PARVEX_STOP_AFTER_JOB, from any thread: a running Start returns after its current input
   job or the output it is computing; made while no Start runs, the next Start returns at once. Invalid argument for another mode. */
uint32_t parvexHandleStop(ParvexHandle_* handle, uint32_t mode);
/* 15: hands over the texture just computed for outputIndex (call it from callback 2); the caller
   owns it until parvexContextTextureRelease. flags 0, count 1. Not available when no texture
   waits for that index (then *textures is zeroed). */
uint32_t parvexHandleGetOutputs(ParvexHandle_* handle, uint32_t flags, uint32_t outputIndex, uint32_t count,
                                ParvexTexture_* textures);
/* 16: flags 0: checks index and type, copies the value (4 bytes per component; a string as
   zero-terminated 32-bit code points, null meaning empty; an image as the record pointer itself,
   null meaning none), queues an input job. Numeric values must not be null.
   PARVEX_PUSH_HINT: a hint; nothing queued, nothing reset, no callback; value is ignored. */
uint32_t parvexHandlePushSetInput(ParvexHandle_* handle, uint32_t flags, uint32_t inputIndex, uint32_t type,
                                  const void* value, uintptr_t jobUserData);
/* 17..19: descriptions of the handle and of one input or output. */
uint32_t parvexHandleGetDesc(ParvexHandle_* handle, ParvexHandleDesc_* desc);
uint32_t parvexHandleGetOutputDesc(ParvexHandle_* handle, uint32_t outputIndex, ParvexOutputDesc_* desc);
uint32_t parvexHandleGetInputDesc(ParvexHandle_* handle, uint32_t inputIndex, ParvexInputDesc_* desc);
/* 20, 21: not used by the framework: Unsupported. */
uint32_t parvexHandleSyncSetLabel(ParvexHandle_* handle, const char* label);
uint32_t parvexHandleSyncGetLabel(ParvexHandle_* handle, const char** label);
/* 22: the context the handle was made in; null for a null handle. */
ParvexContext_* parvexHandleGetParentContext(ParvexHandle_* handle);
/* 23: copies the current input values of oldHandle into newHandle for every input that the
   mapping lists (matched by graph state uid and archive uid, same type). A null mapping
   carries nothing. */
uint32_t parvexHandleTransferCache(ParvexHandle_* newHandle, ParvexHandle_* oldHandle,
                                   const ParvexCacheMapping_* mapping);
/* 24, 25: one pointer kept for the caller. */
uint32_t parvexHandleSetUserData(ParvexHandle_* handle, void* userData);
uint32_t parvexHandleGetUserData(ParvexHandle_* handle, void** userData);

#ifdef __cplusplus
}
#endif

#endif /* PARVEX_ENGINE_H */
