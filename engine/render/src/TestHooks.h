#pragma once

#include "parvex/parvex_engine.h"

#include <cstdint>

namespace pvx::render {

class EngineContext;

// The engine's side of the test-only exports (parvex_engine_test.h). The state is per
// library: each engine build has its own copy.
namespace testhooks {

// The failure armed for the next parvexHandleInit, taken once (0: none armed).
uint32_t takeHandleInitFailure();
// Runs on the thread of Start before an output is computed, with no engine lock held: makes
// an armed cache-evict call, then holds at an armed compute latch until the test releases it.
void beforeOutput(const EngineContext& context, ParvexHandle_* handle, uint32_t outputIndex);

} // namespace testhooks
} // namespace pvx::render
