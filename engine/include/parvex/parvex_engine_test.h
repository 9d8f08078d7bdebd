/*
 * Test-only exports of the engine libraries (not part of the binding table of 26 names).
 * Every engine build (libparvex_cpurend, libparvex_gpurend.dylib) has them, each with its own
 * state: a hook armed through one library affects only handles of that library. The hooks are
 * process-wide within a library, so a test arms them only while it alone computes, and
 * releases what it armed before it ends.
 */
#ifndef PARVEX_ENGINE_TEST_H
#define PARVEX_ENGINE_TEST_H

#include "parvex/parvex_engine.h"

#ifdef __cplusplus
extern "C" {
#endif

/* *count: textures made by the context that are not released yet. */
uint32_t pvxtestLiveTextureCount(ParvexContext_* context, int64_t* count);
/* The current value of an input (after the input jobs computed so far). Numeric inputs:
   *count components into words (capacity at least 4). Strings: up to capacity code points,
   *count the full length. Image inputs: *image the record pointer (null when none), *count 0. */
uint32_t pvxtestReadInput(ParvexHandle_* handle, uint32_t inputIndex, uint32_t* words, uint32_t capacity,
                          uint32_t* count, const ParvexTextureInput_** image);

/* ---- Failing handle creation ----------------------------------------------------------------

   pvxtestFailNextHandleInit(result) with a non-zero result makes the next parvexHandleInit call
   of this library (any context, any thread) answer that result with *handle set to null and
   nothing made; the call after it works again. The failure is taken by that one call only.
   result 0 disarms a failure that no call has taken yet. Always answers Success.
   Use: arm it, then trigger a link; the link's handle creation fails. */
uint32_t pvxtestFailNextHandleInit(uint32_t result);

/* ---- Compute latch ----------------------------------------------------------------------------

   Holds parvexHandleStart just before it computes an output, so that a test can act (stop,
   cancel, push, read state) while a computation is known to be in progress.

   1. Arm:     pvxtestLatchArm() before (or while) the engine runs. The next output about to be
               computed by any handle of this library holds there (one output only: the latch
               disarms itself when it catches one). Nothing of that output is computed yet, no
               callback of it has been made, and no engine lock is held, so the held handle
               accepts pushes, parvexHandleStop and the other calls from other threads.
   2. Wait:    pvxtestLatchWait(timeoutMs, &handle, &outputIndex) blocks until a Start is held
               (answers Success with the held handle and output index; either out pointer may be
               null) or the timeout passes (answers Not available). It answers Success at once
               when a Start is already held.
   3. Release: pvxtestLatchRelease() lets the held Start continue: it computes the output and
               goes on (returning Stopped after that output when a stop was requested meanwhile).
               Released before any Start reached it, the latch is simply disarmed. Answers Success
               when it released or disarmed, Not available when the latch was neither armed nor
               holding.

   A test that arms the latch must release it (also on failure paths), or the held Start never
   returns. */
uint32_t pvxtestLatchArm(void);
uint32_t pvxtestLatchWait(uint32_t timeoutMs, ParvexHandle_** handle, uint32_t* outputIndex);
uint32_t pvxtestLatchRelease(void);

/* ---- Cache-evict callback (id 11) ---------------------------------------------------------------

   The engine keeps no render cache of its own; these make it call the context's callback 11
   as a caching engine would.
   pvxtestArmCacheEvict: the next output about to be computed by any handle of this library
   first calls callback 11 of that handle's context, on the thread running Start and before
   the compute latch, with (that handle, flags, itemUid, buffer, size). Taken by that one output
   (nothing is called when that context has no callback 11). Always answers Success.
   pvxtestCallCacheEvict: calls callback 11 of the handle's context at once on the calling
   thread; Not available (nothing called) when that context has no callback 11. */
uint32_t pvxtestArmCacheEvict(uint32_t flags, uint32_t itemUid, void* buffer, uint64_t size);
uint32_t pvxtestCallCacheEvict(ParvexHandle_* handle, uint32_t flags, uint32_t itemUid, void* buffer,
                               uint64_t size);

#ifdef __cplusplus
}
#endif

#endif /* PARVEX_ENGINE_TEST_H */
