/*
 * Test-only exports of the engine libraries (not part of the binding table).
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

#ifdef __cplusplus
}
#endif

#endif /* PARVEX_ENGINE_TEST_H */
