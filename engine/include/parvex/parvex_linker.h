/*
 * Parvex linker C interface (libparvex_linker): opens material archives and
 * links the assemblies of graph states into one engine binary. Every function
 * returns a ParvexLinkerResult code (0 on success). Null contexts, handles and
 * out pointers are refused with ParvexLinker_ErrorInvalidArgument.
 * The library keeps no global state: each context and handle stands alone and
 * may be used on its own thread.
 */
#ifndef PARVEX_LINKER_H
#define PARVEX_LINKER_H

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

/* API version passed to parvexLinkerContextInit. */
#define PARVEX_LINKER_API_VERSION 0x10001u

enum ParvexLinkerResult
{
    ParvexLinker_Success = 0,
    ParvexLinker_ErrorInvalidArgument = 1, /* null context, handle, record or out pointer */
    ParvexLinker_ErrorVersion = 2,         /* API version other than PARVEX_LINKER_API_VERSION */
    ParvexLinker_ErrorMalformed = 3,       /* archive or assembly does not parse */
    ParvexLinker_ErrorMissingPart = 4,     /* archive lacks its description XML or its assembly */
    ParvexLinker_ErrorUnknownUid = 5,      /* no pushed output has that uid */
    ParvexLinker_ErrorUnsupported = 6,     /* unknown option, option value, mode or pixel format */
    ParvexLinker_ErrorNoSession = 7,       /* link or selection before parvexLinkerHandleSelectOutputs(h, 2, 0) */
    ParvexLinker_ErrorOutOfMemory = 8
};

/* Context options (parvexLinkerContextSetOption). */
enum ParvexLinkerOption
{
    /* How uids that collide inside a link session are resolved: 0 renames the later one
       and reports it through callback 4 (the only policy served). */
    ParvexLinkerOption_UidCollisionPolicy = 3
};

/* Modes of parvexLinkerHandleSelectOutputs. */
enum ParvexLinkerSelectMode
{
    ParvexLinkerSelect_Output = 1,      /* select the output whose uid is given */
    ParvexLinkerSelect_NewSession = 2   /* start a fresh link session (uid ignored) */
};

/* Callback ids (parvexLinkerContextSetCallback). */
enum ParvexLinkerCallbackId
{
    ParvexLinkerCallback_ArchiveXml = 2,      /* ParvexLinkerArchiveXmlFn */
    ParvexLinkerCallback_ArchiveAssembly = 3, /* ParvexLinkerArchiveAssemblyFn */
    ParvexLinkerCallback_UidCollision = 4     /* ParvexLinkerUidCollisionFn */
};

/* Collision types of callback 4. */
enum ParvexLinkerCollisionType
{
    ParvexLinkerCollision_Output = 0,
    ParvexLinkerCollision_Input = 1
};

typedef struct ParvexLinkerContext_ ParvexLinkerContext_;
typedef struct ParvexLinkerHandle_ ParvexLinkerHandle_;
typedef struct ParvexCacheMapping_ ParvexCacheMapping_; /* also declared by parvex_engine.h */

/* ---- Records ---------------------------------------------------------------------- */

/* One package assembly pushed under a graph state (parvexLinkerHandlePushAssemblyEx). */
typedef struct ParvexLinkerAssembly_
{
    uint32_t kind;      /* 0: assembly bytes in memory (the only kind) */
    uint32_t reserved0; /* 4 */
    const void* data;   /* 8 */
    uint64_t size;      /* 16 */
    uint32_t stateUid;  /* 24 */
    uint32_t reserved1; /* 28 */
} ParvexLinkerAssembly_;
PARVEX_STATIC_ASSERT(sizeof(ParvexLinkerAssembly_) == 32, "ParvexLinkerAssembly_ size");
PARVEX_STATIC_ASSERT(offsetof(ParvexLinkerAssembly_, data) == 8, "ParvexLinkerAssembly_ data");
PARVEX_STATIC_ASSERT(offsetof(ParvexLinkerAssembly_, size) == 16, "ParvexLinkerAssembly_ size field");
PARVEX_STATIC_ASSERT(offsetof(ParvexLinkerAssembly_, stateUid) == 24, "ParvexLinkerAssembly_ stateUid");

/* Component i of a derived output: component componentIndex of the output sourceUid
   (0: none, the component is 0), mapped to levelMin + value * (levelMax - levelMin). */
typedef struct ParvexLinkerComponentSource_
{
    uint32_t sourceUid;     /* 0 */
    int32_t componentIndex; /* 4: 0..3 */
    float levelMin;         /* 8 */
    float levelMax;         /* 12 */
} ParvexLinkerComponentSource_;
PARVEX_STATIC_ASSERT(sizeof(ParvexLinkerComponentSource_) == 16, "ParvexLinkerComponentSource_ size");

/* Options of a derived output (parvexLinkerHandleCreateOutputEx). The fields from
   offset 28 on are read only when remap is 1. The derived parameters are kept in the
   engine binary's output description and change no pixel. */
typedef struct ParvexLinkerOutputOptions_
{
    int32_t format;        /* 0: ParvexPixelFormat */
    int32_t mipmaps;       /* 4 */
    int32_t derivedParam1; /* 8 */
    int32_t derivedParam2; /* 12 */
    int32_t derivedParam3; /* 16 */
    uint32_t remap;        /* 20: 1 when components[] apply */
    uint32_t outputUid;    /* 24: the output the derived one is made from */
    ParvexLinkerComponentSource_ components[4]; /* 28 */
    uint32_t levels;       /* 92: 1 when the levels of components[] apply */
} ParvexLinkerOutputOptions_;
PARVEX_STATIC_ASSERT(sizeof(ParvexLinkerOutputOptions_) == 96, "ParvexLinkerOutputOptions_ size");
PARVEX_STATIC_ASSERT(offsetof(ParvexLinkerOutputOptions_, remap) == 20, "ParvexLinkerOutputOptions_ remap");
PARVEX_STATIC_ASSERT(offsetof(ParvexLinkerOutputOptions_, outputUid) == 24, "ParvexLinkerOutputOptions_ outputUid");
PARVEX_STATIC_ASSERT(offsetof(ParvexLinkerOutputOptions_, components) == 28, "ParvexLinkerOutputOptions_ components");
PARVEX_STATIC_ASSERT(offsetof(ParvexLinkerOutputOptions_, levels) == 92, "ParvexLinkerOutputOptions_ levels");

/* ---- Callback signatures ------------------------------------------------------------ */

typedef void (*ParvexLinkerCallbackFn)(void);
/* 2: the archive's description XML, zero-terminated; entryIndex is its place in the archive. */
typedef void (*ParvexLinkerArchiveXmlFn)(ParvexLinkerHandle_* handle, uint32_t entryIndex, const char* xml);
/* 3: the archive's assembly, exactly size bytes (any byte values). */
typedef void (*ParvexLinkerArchiveAssemblyFn)(ParvexLinkerHandle_* handle, uint32_t entryIndex, const void* bytes,
                                              uint64_t size);
/* 4: during a push, a uid already used in the session was renamed to newUid.
   collisionType: ParvexLinkerCollisionType. */
typedef void (*ParvexLinkerUidCollisionFn)(ParvexLinkerHandle_* handle, uint32_t collisionType, uint32_t previousUid,
                                           uint32_t newUid);

/* ---- Functions ---------------------------------------------------------------------- */

/* Makes a context. Version error unless apiVersion is PARVEX_LINKER_API_VERSION (*context null
   then). engineId is recorded in every engine binary (0 when only opening archives). */
uint32_t parvexLinkerContextInit(ParvexLinkerContext_** context, uint32_t apiVersion, uint32_t engineId);
/* ParvexLinkerOption_UidCollisionPolicy accepts 0; other options or values: Unsupported. */
uint32_t parvexLinkerContextSetOption(ParvexLinkerContext_* context, uint32_t option, uint32_t value);
/* Installs (null removes) the callback of ParvexLinkerCallbackId id; Unsupported for other ids.
   Handles use their context's callbacks at the time of each call; unset ones are never called. */
uint32_t parvexLinkerContextSetCallback(ParvexLinkerContext_* context, uint32_t id, ParvexLinkerCallbackFn callback);
/* Releases the caller's reference; handles made from it keep working until released. */
uint32_t parvexLinkerContextRelease(ParvexLinkerContext_* context);

/* Makes a handle on the context (*handle null on failure). */
uint32_t parvexLinkerHandleInit(ParvexLinkerHandle_** handle, ParvexLinkerContext_* context);
uint32_t parvexLinkerHandleSetUserData(ParvexLinkerHandle_* handle, void* userData);
uint32_t parvexLinkerHandleGetUserData(ParvexLinkerHandle_* handle, void** userData);
/* Opens an archive held in memory: calls callback 2 with the description XML and then
   callback 3 with the assembly, on the calling thread, before returning Success.
   Malformed for a bad container (magic, version, truncated entry, size past the end, unknown
   or repeated entry kind, NUL inside the XML) or an assembly that does not parse; MissingPart
   when the XML or the assembly entry is absent or the XML is empty. No callback on failure. */
uint32_t parvexLinkerHandlePushAssemblyMemory(ParvexLinkerHandle_* handle, const void* bytes, uint64_t size);
/* Mode 2: starts a fresh link session (forgets pushed assemblies, selection, derived outputs
   and used uids). Mode 1: selects the pushed output whose (translated) uid is given:
   Success when it exists and is now selected, UnknownUid otherwise (NoSession before mode 2). */
uint32_t parvexLinkerHandleSelectOutputs(ParvexLinkerHandle_* handle, uint32_t mode, uint32_t uid);
/* Adds one assembly to the session under record->stateUid. Every uid already used in the
   session gets a fresh uid (deterministic: one above every uid seen so far), reported through
   callback 4 during the call. Malformed when the assembly does not parse (nothing added). */
uint32_t parvexLinkerHandlePushAssemblyEx(ParvexLinkerHandle_* handle, const ParvexLinkerAssembly_* record);
/* Makes a derived output of the pushed output *uid: format and mipmaps from the options, and,
   with remap, components taken from other pushed outputs (with levels). The derived output keeps
   *uid unless an output of the binary already uses it; then *uid is rewritten to a fresh uid.
   UnknownUid when *uid names no pushed output, Unsupported for a format the engines cannot make. */
uint32_t parvexLinkerHandleCreateOutputEx(ParvexLinkerHandle_* handle, uint32_t* uid,
                                          const ParvexLinkerOutputOptions_* options);
/* Overrides format and mipmap count of the pushed output uid (selected or selected later).
   UnknownUid, or Unsupported for a format the engines cannot make (nothing changed). */
uint32_t parvexLinkerHandleSetOutputFormat(ParvexLinkerHandle_* handle, uint32_t uid, int32_t format, int32_t mipmaps);
/* Ends the session: *data and *size describe the engine binary holding the selected and
   derived outputs and every pushed input. The bytes belong to the handle and stay valid until
   the next call on it. NoSession without a session. */
uint32_t parvexLinkerHandleLink(ParvexLinkerHandle_* handle, const void** data, uint64_t* size);
/* *mapping: the inputs that the last linked binary shares with the one linked before it (same
   graph state uid, archive uid and type), for parvexHandleTransferCache. The mapping belongs to
   the handle: the previous one (argument previous, may be null) is invalid after this call and
   the last one is freed with the handle. flags must be 0. */
uint32_t parvexLinkerHandleGetCacheMapping(ParvexLinkerHandle_* handle, ParvexCacheMapping_** mapping, uint32_t flags,
                                           ParvexCacheMapping_* previous);
uint32_t parvexLinkerHandleRelease(ParvexLinkerHandle_* handle);

#ifdef __cplusplus
}
#endif

#endif /* PARVEX_LINKER_H */
