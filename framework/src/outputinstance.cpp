/*
 * An output instance tracks whether it needs rendering, holds a queue of render tokens guarded by
 * a mutex, and records which other outputs depend on it through format overrides. queueRender
 * reads and clears the dirty flag, and invalidate also dirties every direct dependent.
 * overrideFormat keeps the dependents lists of source outputs in step with the override's
 * per-component uids, which it looks up in the parent graph. push adds tokens, while grabResult
 * and releaseTokensOwnedByEngine drop finished or engine-owned ones under the same lock.
 */
#include <parvex/framework/graphinstance.h>
#include <parvex/framework/outputinstance.h>

#include "rendertoken.h"

#include <algorithm>

namespace Parvora
{
namespace
{

// Uids of a format override that name no other output: this output itself, or none.
bool namesSource(std::uint32_t uid)
{
    return uid != 0xFFFFFFFFu && uid != 0;
}

} // namespace

OutputInstance::OutputInstance(const OutputDesc& desc, GraphInstance& parentGraph)
    : mDesc(desc), mParentGraph(parentGraph), mEnabled(true), mUserData(0), mDirty(true), mFormatOverridden(false)
{
}

OutputInstance::~OutputInstance() = default;

void OutputInstance::flagAsDirty()
{
    mDirty = true;
}

void OutputInstance::invalidate()
{
    mDirty = true;
    // Only direct dependents are flagged; their own dependents are not reached here.
    for (OutputInstance* dependent : mDependents)
        dependent->mDirty = true;
}

bool OutputInstance::queueRender()
{
    // Answers the flag and clears it in one call, so a second call with no change in between
    // answers false.
    const bool dirty = mDirty;
    mDirty = false;
    return dirty;
}

void OutputInstance::push(const shared_ptr<Details::RenderToken>& token)
{
    std::lock_guard<std::mutex> lock(mTokensMutex);
    mRenderTokens.push_back(token);
}

RenderResultPtr OutputInstance::grabResult()
{
    std::lock_guard<std::mutex> lock(mTokensMutex);
    // Removable tokens are dropped only from the front; removal stops at the first token that must
    // stay, so removable tokens behind it wait for a later call.
    while (!mRenderTokens.empty() && mRenderTokens.front()->canRemove())
        mRenderTokens.pop_front();
    // The first token that yields a result wins; an empty pointer means no token had one.
    for (const shared_ptr<Details::RenderToken>& token : mRenderTokens)
    {
        if (RenderResult* result = token->grabResult())
            return RenderResultPtr(result);
    }
    return RenderResultPtr();
}

void OutputInstance::releaseTokensOwnedByEngine(std::uint32_t engineUid)
{
    std::lock_guard<std::mutex> lock(mTokensMutex);
    for (auto token = mRenderTokens.begin(); token != mRenderTokens.end();)
    {
        // erase returns the next position, so the iterator advances by hand only when nothing was
        // removed.
        if ((*token)->releaseOwnedByEngine(engineUid))
            token = mRenderTokens.erase(token);
        else
            ++token;
    }
}

void OutputInstance::overrideFormat(const OutputFormat& format)
{
    // The earlier override's sources are saved before the assignment, so this output can be taken
    // off their dependents lists.
    std::uint32_t previousSources[4];
    for (int i = 0; i < 4; ++i)
        previousSources[i] = mFormatOverride.perComponent[i].outputUid;
    mFormatOverride = format;

    for (int i = 0; i < 4; ++i)
    {
        // Unlinking runs only if an override was applied before, since the first call has no
        // earlier sources to leave.
        if (mFormatOverridden && namesSource(previousSources[i]))
        {
            if (OutputInstance* source = mParentGraph.findOutput(previousSources[i]))
            {
                auto found = std::find(source->mDependents.begin(), source->mDependents.end(), this);
                if (found != source->mDependents.end())
                    source->mDependents.erase(found);
            }
        }
        const std::uint32_t sourceUid = mFormatOverride.perComponent[i].outputUid;
        if (namesSource(sourceUid))
        {
            if (OutputInstance* source = mParentGraph.findOutput(sourceUid))
            {
                // Checking only the last entry keeps this output from being added twice in one
                // call, e.g. components 0 and 1 both naming uid 7 add it once.
                if (source->mDependents.empty() || source->mDependents.back() != this)
                    source->mDependents.push_back(this);
            }
            else
            {
                // A uid the parent graph cannot find is reset to 0, so the stored override names
                // no source.
                mFormatOverride.perComponent[i].outputUid = 0;
            }
        }
    }
    mFormatOverridden = true;
    // The dirty flag makes the new override take effect at the next render.
    mDirty = true;
}

} // namespace Parvora
