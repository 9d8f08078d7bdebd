#pragma once

#include "LinkSession.h"
#include "LinkerContext.h"
#include "pvx/format/CacheMapping.h"

#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace pvx::linker {

// One linker handle: opens archives and runs link sessions, one after the other, reporting
// through its context's callbacks. `self` is the address handed to those callbacks.
class LinkerHandle
{
public:
    LinkerHandle(std::shared_ptr<LinkerContext> context, ParvexLinkerHandle_* self);
    LinkerHandle(const LinkerHandle&) = delete;
    LinkerHandle& operator=(const LinkerHandle&) = delete;

    void setUserData(void* userData) { mUserData = userData; }
    void* userData() const { return mUserData; }

    uint32_t openArchive(const void* bytes, uint64_t size);
    uint32_t selectOutputs(uint32_t mode, uint32_t uid);
    uint32_t pushAssembly(const ParvexLinkerAssembly_& record);
    uint32_t createOutput(uint32_t& uid, const ParvexLinkerOutputOptions_& options);
    uint32_t setOutputFormat(uint32_t uid, int32_t format, int32_t mipmaps);
    uint32_t link(const void*& data, uint64_t& size);
    uint32_t cacheMapping(ParvexCacheMapping_*& mapping);

private:
    std::shared_ptr<LinkerContext> mContext;
    ParvexLinkerHandle_* mSelf;
    void* mUserData = nullptr;
    std::optional<LinkSession> mSession;
    std::vector<uint8_t> mBinary;
    std::set<format::CacheKey> mPreviousKeys; // inputs of the binary linked before the last
    std::set<format::CacheKey> mLastKeys;     // inputs of the last binary
    std::vector<uint8_t> mMapping;
};

} // namespace pvx::linker

// The C handle is the C++ handle; its address is what callbacks receive.
struct ParvexLinkerHandle_
{
    explicit ParvexLinkerHandle_(std::shared_ptr<pvx::linker::LinkerContext> context)
        : handle(std::move(context), this)
    {
    }
    pvx::linker::LinkerHandle handle;
};

struct ParvexLinkerContext_
{
    std::shared_ptr<pvx::linker::LinkerContext> context;
};
