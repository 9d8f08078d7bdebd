#pragma once

#include "parvex/parvex_linker.h"

#include <atomic>
#include <cstdint>

namespace pvx::linker {

// Settings shared by the handles of one context: the engine id recorded in engine
// binaries and the callbacks. Handles read the callbacks at each call, from any thread.
class LinkerContext
{
public:
    explicit LinkerContext(uint32_t engineId) : mEngineId(engineId) {}
    LinkerContext(const LinkerContext&) = delete;
    LinkerContext& operator=(const LinkerContext&) = delete;

    uint32_t engineId() const { return mEngineId; }
    uint32_t setOption(uint32_t option, uint32_t value);
    uint32_t setCallback(uint32_t id, ParvexLinkerCallbackFn callback);

    ParvexLinkerArchiveXmlFn xmlCallback() const;
    ParvexLinkerArchiveAssemblyFn assemblyCallback() const;
    ParvexLinkerUidCollisionFn collisionCallback() const;

private:
    uint32_t mEngineId;
    std::atomic<ParvexLinkerCallbackFn> mXml{nullptr};
    std::atomic<ParvexLinkerCallbackFn> mAssembly{nullptr};
    std::atomic<ParvexLinkerCallbackFn> mCollision{nullptr};
};

} // namespace pvx::linker
