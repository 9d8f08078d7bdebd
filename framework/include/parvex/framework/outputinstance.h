#pragma once

// One output of a graph instance: whether it is rendered, whether it must be computed again,
// the integration's user value, and the queue of render tokens through which results come back.

#include <parvex/framework/memory.h>
#include <parvex/framework/outputdesc.h>
#include <parvex/framework/outputformat.h>
#include <parvex/framework/renderresult.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace Parvora
{

class GraphInstance;

namespace Details
{
class RenderToken;
}

class OutputInstance
{
public:
    // Enabled and dirty, no user value, no tokens, no format override.
    OutputInstance(const OutputDesc& desc, GraphInstance& parentGraph);
    OutputInstance(const OutputInstance&) = delete;
    OutputInstance& operator=(const OutputInstance&) = delete;
    ~OutputInstance();

    // Makes the next render job that includes the output compute it again.
    void flagAsDirty();
    // Marks this output and the outputs whose format override reads from it dirty.
    void invalidate();
    // Answers the dirty flag and clears it; a render job calls it for the enabled outputs it takes.
    bool queueRender();
    // Appends a share of the token of a render job that computes this output.
    void push(const shared_ptr<Details::RenderToken>& token);
    // The oldest result waiting in the token queue, taken over by the caller; empty when none.
    RenderResultPtr grabResult();
    // Drops the tokens whose untaken result was made by the engine with that uid.
    void releaseTokensOwnedByEngine(std::uint32_t engineUid);
    // Sets a format override and registers this output with the outputs it takes components from.
    void overrideFormat(const OutputFormat& format);

    const OutputDesc& mDesc;
    GraphInstance& mParentGraph;
    bool mEnabled;
    // The integration's value; the framework never reads or frees it.
    std::size_t mUserData;
    bool mDirty;
    // Oldest first; one entry per render job that included the output. Guarded by mTokensMutex:
    // results may be taken on the render thread (inside the output callback) while the caller's
    // thread pushes more work.
    deque<shared_ptr<Details::RenderToken>> mRenderTokens;
    std::mutex mTokensMutex;
    OutputFormat mFormatOverride;
    bool mFormatOverridden;
    // Outputs of the same graph instance whose format override takes a component from this one.
    vector<OutputInstance*> mDependents;
};

// Sole owner of an output instance made in framework memory.
using OutputInstancePtr = std::unique_ptr<OutputInstance, deleter<OutputInstance>>;

} // namespace Parvora
