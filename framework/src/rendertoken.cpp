#include "rendertoken.h"

#include "engine.h"

namespace Parvora
{
namespace Details
{

RenderToken::RenderToken() : mRenderResult(nullptr), mComputed(false), mPushRefs(1), mLiveRefs(1) {}

RenderToken::~RenderToken()
{
    clearRenderResult(mRenderResult.exchange(nullptr));
}

void RenderToken::fill(RenderResult* result)
{
    // Every job that pushed the output was cancelled: nobody may take the result, and a job that
    // re-creates the push afterwards computes it again instead of handing this one out later.
    if (mLiveRefs.load() == 0)
    {
        clearRenderResult(result);
        return;
    }
    RenderResult* previous = mRenderResult.exchange(result);
    mComputed.store(true);
    clearRenderResult(previous);
}

void RenderToken::incrRef()
{
    ++mPushRefs;
    ++mLiveRefs;
}

void RenderToken::canceled()
{
    --mLiveRefs;
}

bool RenderToken::canRemove()
{
    const bool taken = mComputed.load() && mRenderResult.load() == nullptr;
    if (taken || mPushRefs.load() > 1 || mLiveRefs.load() == 0)
    {
        --mPushRefs;
        return true;
    }
    return false;
}

RenderResult* RenderToken::grabResult()
{
    if (mRenderResult.load() == nullptr || mLiveRefs.load() == 0)
        return nullptr;
    return mRenderResult.exchange(nullptr);
}

bool RenderToken::releaseOwnedByEngine(std::uint32_t engineUid)
{
    RenderResult* result = mRenderResult.load();
    if (result == nullptr || result->mEngine == nullptr || result->mEngineUid != engineUid)
        return false;
    // Taken by nobody else meanwhile: only then is it this call's to destroy.
    if (!mRenderResult.compare_exchange_strong(result, nullptr))
        return false;
    clearRenderResult(result);
    return true;
}

void RenderToken::clearRenderResult(RenderResult* result)
{
    deleteObject(result);
}

} // namespace Details
} // namespace Parvora
