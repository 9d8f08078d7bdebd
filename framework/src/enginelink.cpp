// Linking the graphs of a span of render jobs into one engine binary and making the engine
// handle that runs it.

#include "engine.h"

#include "graphstate.h"
#include "linkcontext.h"
#include "linkgraphs.h"
#include "newobject.h"
#include "renderjob.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Parvora
{
namespace Details
{
namespace
{

// remap becomes true when any of the four components departs from the identity: its own output
// (0xFFFFFFFF), channel i in slot i and the level range 0 to 1. Swapping two channels, for
// example, sets it. The output is derived when remap is set or any derived parameter differs from
// its default (0, -1, -1).
bool isDerived(const GraphBinary::Output& output, bool& remap)
{
    const OutputFormat& f = output.format;
    remap = false;
    for (int i = 0; i < 4; ++i)
    {
        const OutputFormat::Component& c = f.perComponent[i];
        if (c.outputUid != 0xFFFFFFFFu || c.componentIndex != i || c.levelMin != 0.0f || c.levelMax != 1.0f)
            remap = true;
    }
    return f.derivedParam1 != 0 || f.derivedParam3 != -1 || f.derivedParam2 != -1 || remap;
}

// The overridden format and mipmaps, each falling back to the description's where it is -1.
int formatOf(const GraphBinary::Output& output)
{
    // With a format of -1 and a description format of 5, the result is 5.
    return output.format.format == -1 ? output.descFormat : output.format.format;
}

int mipmapsOf(const GraphBinary::Output& output)
{
    return output.format.mipmaps == -1 ? output.descMipmaps : output.format.mipmaps;
}

void fillOutputOptions(ParvexLinkerOutputOptions_& record, const GraphBinary::Output& output, bool remap,
                       const LinkContext& context)
{
    const OutputFormat& f = output.format;
    // Zeroed so that the component sources stay empty when remap is false, since they are filled
    // only after the early return below.
    std::memset(&record, 0, sizeof(record));
    record.format = formatOf(output);
    record.mipmaps = mipmapsOf(output);
    record.derivedParam1 = f.derivedParam1;
    record.derivedParam2 = f.derivedParam2;
    record.derivedParam3 = f.derivedParam3;
    record.remap = remap ? 1u : 0u;
    record.outputUid = output.translatedUid;
    if (!remap)
        return;
    bool levels = false;
    for (int i = 0; i < 4; ++i)
    {
        const OutputFormat::Component& c = f.perComponent[i];
        ParvexLinkerComponentSource_& source = record.components[i];
        // 0xFFFFFFFF takes the channel from this output itself, 0 leaves the channel without a
        // source, and any other uid is translated within the graph's link context.
        if (c.outputUid == 0xFFFFFFFFu)
            source.sourceUid = output.translatedUid;
        else if (c.outputUid == 0)
            source.sourceUid = 0;
        else
            source.sourceUid = context.translateUid(true, c.outputUid);
        source.componentIndex = c.componentIndex;
        source.levelMin = c.levelMin;
        source.levelMax = c.levelMax;
        // The record's levels flag is set when at least one component has a level range other than
        // 0 to 1.
        levels = levels || c.levelMin != 0.0f || c.levelMax != 1.0f;
    }
    record.levels = levels ? 1u : 0u;
}

// The uids and indices of a graph's binary, to put back when a link fails.
struct Translation
{
    vector<GraphBinary::Entry> inputs;
    vector<std::pair<std::uint32_t, std::uint32_t>> outputs;
};

Translation remember(const GraphBinary& binary)
{
    Translation t;
    // Inputs are copied whole; outputs keep only their translated uid and index, in order.
    t.inputs = binary.mInputs;
    for (const GraphBinary::Output& output : binary.mOutputs)
        t.outputs.emplace_back(output.translatedUid, output.index);
    return t;
}

// Restores by position, so the binary must have the same outputs in the same order as when
// remembered.
void restore(GraphBinary& binary, const Translation& t)
{
    binary.mInputs = t.inputs;
    for (std::size_t i = 0; i < binary.mOutputs.size(); ++i)
    {
        binary.mOutputs[i].translatedUid = t.outputs[i].first;
        binary.mOutputs[i].index = t.outputs[i].second;
    }
}

// Undoes a link that an exception (memory) interrupts, so that the render thread can fail the run
// and go on: before the swap the previous handle keeps running with the uids, indices and binary
// it was linked with; after the swap the graphs are marked unlinked, so that their next push
// links again.
class LinkRollback
{
public:
    LinkRollback(Engine& engine, const LinkGraphs& graphs, const vector<Translation>& previous)
        : mEngine(engine), mGraphs(graphs), mPrevious(previous)
    {
    }
    LinkRollback(const LinkRollback&) = delete;
    LinkRollback& operator=(const LinkRollback&) = delete;
    // Runs only when an exception leaves link. Before the swap it frees the new binary and puts
    // back the previous uids and indices; after the swap it marks every graph unlinked.
    ~LinkRollback()
    {
        if (mDone)
            return;
        // Cleared so that a later uid collision callback cannot reach a LinkContext destroyed by
        // the unwinding.
        mEngine.mCurrentLinkContext = nullptr;
        if (mSwapped)
        {
            for (const shared_ptr<GraphState>& state : mGraphs.mGraphs)
                state->mBinary->mLinked = false;
            return;
        }
        // mTarget stays -1 until the graphs are pushed, so an exception while pushing frees no
        // slot.
        if (mTarget >= 0)
        {
            alignedFree(mEngine.mBinaries[mTarget].mData);
            mEngine.mBinaries[mTarget] = Engine::Binary();
        }
        // Same sizes: the copies reuse the vectors' storage.
        for (std::size_t i = 0; i < mPrevious.size(); ++i)
        {
            restore(*mGraphs.mGraphs[i]->mBinary, mPrevious[i]);
            mGraphs.mGraphs[i]->mBinary->linkFailed();
        }
    }

    // The binary slot the new binary goes to.
    int mTarget = -1;
    // The new handle replaced the previous one.
    bool mSwapped = false;
    // Finished (or failed) without an exception.
    bool mDone = false;

private:
    Engine& mEngine;
    const LinkGraphs& mGraphs;
    const vector<Translation>& mPrevious;
};

} // namespace

bool Engine::link(RenderJob* first, RenderJob* last)
{
    RenderCallbacks* callbacks = first->mCallbacks;
    LinkGraphs graphs;
    // Follows mNextJob from first and stops after last, or at the end of the list if last is never
    // met.
    for (RenderJob* job = first; job != nullptr; job = job->mNextJob)
    {
        graphs.merge(job->mLinkGraphs);
        if (job == last)
            break;
    }

    vector<Translation> previous;
    // Made before previous is filled; it holds a reference, so it sees every Translation pushed
    // later.
    LinkRollback rollback(*this, graphs, previous);
    previous.reserve(graphs.mGraphs.size());
    ::parvexLinkerHandleSelectOutputs(mLinkerHandle, 2, 0);
    for (const shared_ptr<GraphState>& state : graphs.mGraphs)
    {
        GraphBinary& binary = *state->mBinary;
        previous.push_back(remember(binary));
        // The previous translation is remembered before the uids are reset, so a failed link can
        // put it back.
        LinkContext context(mLinkerHandle, binary, state->mUid);
        binary.resetTranslatedUids();
        mCurrentLinkContext = &context;
        if (state->mLinkData)
            state->mLinkData->push(context);
        for (GraphBinary::Output& output : binary.mOutputs)
        {
            output.queued = false;
            bool remap = false;
            // Overridden outputs that are derived get an output of their own built from the
            // options record; all others are selected by uid, and a nonzero return skips setting
            // their format.
            if (output.formatOverridden && isDerived(output, remap))
            {
                ParvexLinkerOutputOptions_ record;
                fillOutputOptions(record, output, remap, context);
                ::parvexLinkerHandleCreateOutputEx(mLinkerHandle, &output.translatedUid, &record);
                continue;
            }
            if (::parvexLinkerHandleSelectOutputs(mLinkerHandle, 1, output.translatedUid) != 0)
                continue;
            // An output's own format override wins over a description override.
            if (output.formatOverridden)
                ::parvexLinkerHandleSetOutputFormat(mLinkerHandle, output.translatedUid, formatOf(output),
                                                    mipmapsOf(output));
            else if (output.descFormatOverridden)
                ::parvexLinkerHandleSetOutputFormat(mLinkerHandle, output.translatedUid, output.descFormat,
                                                    output.descMipmaps);
        }
        mCurrentLinkContext = nullptr;
    }

    // The target is the slot not used by the running handle. The first link uses slot 0; the
    // second uses slot 1 and frees slot 0 at the swap; the third finds slot 0 empty and uses it
    // again.
    int target = 0;
    if (mHandle != nullptr && mBinaries[0].mData != nullptr)
        target = 1;
    rollback.mTarget = target;
    const void* data = nullptr;
    std::uint64_t size = 0;
    ::parvexLinkerHandleLink(mLinkerHandle, &data, &size);
    freeBinary(target);
    // When the link yields no data or the copy cannot be allocated, the slot stays empty and the
    // handle is made from a null binary of size 0.
    if (size != 0)
    {
        mBinaries[target].mData = alignedMalloc(std::size_t(size), 16);
        if (mBinaries[target].mData != nullptr)
        {
            std::memcpy(mBinaries[target].mData, data, std::size_t(size));
            mBinaries[target].mSize = std::size_t(size);
        }
    }
    ::parvexLinkerHandleGetCacheMapping(mLinkerHandle, &mCacheMapping, 0, mCacheMapping);
    // The context is made on the first link, with the render callbacks of the first job.
    if (!mContext)
        mContext.reset(newObject<Context>(*this, callbacks));

    ParvexHardResources_ resources;
    {
        // Copied under the lock because setOptions may change the resources from another thread.
        std::lock_guard<std::mutex> lock(mHandleMutex);
        resources = mHardResources;
    }
    ParvexHandle_* handle = nullptr;
    mDynLoad.get<DynLoad::HandleInit>()(&handle, mContext->mContext, mBinaries[target].mData,
                                        mBinaries[target].mSize, &resources);
    // The failure is reported without an exception, so mDone is set by hand and the rollback does
    // nothing.
    if (handle == nullptr)
    {
        // Keep running the previous binary with the uids, indices and formats it was linked with.
        freeBinary(target);
        for (std::size_t i = 0; i < graphs.mGraphs.size(); ++i)
        {
            restore(*graphs.mGraphs[i]->mBinary, previous[i]);
            graphs.mGraphs[i]->mBinary->linkFailed();
        }
        rollback.mDone = true;
        return false;
    }
    mDynLoad.get<DynLoad::HandleSetUserData>()(handle, this);
    // Registered before the swap so that cache callbacks from the new handle already find this
    // engine.
    registerHandleOwner(handle, this);
    {
        std::lock_guard<std::mutex> lock(mHandleMutex);
        // Under the handle mutex: the old handle's cache passes to the new handle through the
        // mapping, then the old handle is forgotten, released and its binary slot freed.
        if (mHandle != nullptr)
        {
            mDynLoad.get<DynLoad::HandleTransferCache>()(handle, mHandle, mCacheMapping);
            registerHandleOwner(mHandle, nullptr);
            mDynLoad.get<DynLoad::HandleRelease>()(mHandle);
            freeBinary(1 - target);
        }
        mHandle = handle;
    }
    // From here on, a throw from fillIndices makes the rollback mark the graphs unlinked instead
    // of restoring them.
    rollback.mSwapped = true;
    fillIndices(graphs);
    rollback.mDone = true;
    return true;
}

// Reads the uid and index of every engine input and output, sorts these and the graphs' entries by
// uid, then walks each pair of sorted lists together. An engine index goes to at most one graph
// entry, because the cursor moves past it after a match. A graph entry whose uid the engine lacks
// keeps its index. For example, engine uids 3 and 9 at indices 0 and 1, with graph uids 3, 5 and
// 9, give 0 to uid 3 and 1 to uid 9, and leave uid 5 unchanged.
void Engine::fillIndices(LinkGraphs& graphs) const
{
    ParvexHandleDesc_ desc;
    std::memset(&desc, 0, sizeof(desc));
    mDynLoad.get<DynLoad::HandleGetDesc>()(mHandle, &desc);

    using Pair = std::pair<std::uint32_t, std::uint32_t>;
    vector<Pair> engineInputs;
    vector<Pair> engineOutputs;
    for (std::uint32_t i = 0; i < desc.inputsCount; ++i)
    {
        ParvexInputDesc_ input;
        std::memset(&input, 0, sizeof(input));
        mDynLoad.get<DynLoad::HandleGetInputDesc>()(mHandle, i, &input);
        engineInputs.emplace_back(input.uid, i);
    }
    for (std::uint32_t i = 0; i < desc.outputsCount; ++i)
    {
        ParvexOutputDesc_ output;
        std::memset(&output, 0, sizeof(output));
        mDynLoad.get<DynLoad::HandleGetOutputDesc>()(mHandle, i, &output);
        engineOutputs.emplace_back(output.uid, i);
    }

    vector<std::pair<std::uint32_t, GraphBinary::Entry*>> graphInputs;
    vector<std::pair<std::uint32_t, GraphBinary::Entry*>> graphOutputs;
    for (const shared_ptr<GraphState>& state : graphs.mGraphs)
    {
        GraphBinary& binary = *state->mBinary;
        for (GraphBinary::Entry& entry : binary.mInputs)
            graphInputs.emplace_back(entry.translatedUid, &entry);
        for (GraphBinary::Output& entry : binary.mOutputs)
            graphOutputs.emplace_back(entry.translatedUid, &entry);
        binary.linked();
    }
    std::sort(engineInputs.begin(), engineInputs.end());
    std::sort(engineOutputs.begin(), engineOutputs.end());
    std::sort(graphInputs.begin(), graphInputs.end());
    std::sort(graphOutputs.begin(), graphOutputs.end());

    auto match = [](vector<std::pair<std::uint32_t, GraphBinary::Entry*>>& mine, const vector<Pair>& engine) {
        std::size_t cursor = 0;
        for (auto& entry : mine)
        {
            while (cursor < engine.size() && engine[cursor].first < entry.first)
                ++cursor;
            if (cursor < engine.size() && engine[cursor].first == entry.first)
            {
                entry.second->index = engine[cursor].second;
                ++cursor;
            }
        }
    };
    match(graphInputs, engineInputs);
    match(graphOutputs, engineOutputs);
}

} // namespace Details
} // namespace Parvora
