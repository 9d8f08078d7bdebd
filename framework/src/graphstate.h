#pragma once

// The renderer's mirror of one graph instance, as the caller's side last pushed it (the input
// values with the images and texts they refer to, the output format overrides), the package's link
// data, the graph's place in the engine binary, and the record of what the engine holds.
//
// The record changes only when the engine has taken a value: when the input job that carries it
// has run. A failed link or pass, a cancel, a replace, or a job retired without its input jobs
// leaves it alone, so the engine's lack of a value stays known. Every push keeps the instance's
// values whole, and the render thread sends, when it pulls a push into the engine, every input
// whose value differs from what the engine will hold by then: each computation starts from the
// values its push carries, whatever happened to the pushes before it. (A push re-created behind a
// Run_First run carries that run's values of its instance: the rule as callers see it, with that
// exception, is stated once in renderer.h.)

#include <parvex/framework/inputimage.h>
#include <parvex/framework/memory.h>

#include "graphbinary.h"
#include "inputstate.h"
#include "linkdata.h"
#include "sparsevector.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Parvora
{

class GraphInstance;

namespace Details
{

// Last graph-state counter used; separate from the graph instances' counter. Renderers on
// several threads make graph states at once.
extern std::atomic<std::uint32_t> gGraphInstanceUid;

class GraphState
{
public:
    explicit GraphState(GraphInstance& instance);
    GraphState(const GraphState&) = delete;
    GraphState& operator=(const GraphState&) = delete;

    // Input and output values with the images and texts the inputs refer to.
    struct Values
    {
        vector<InputState> mInputs;
        Utils::SparseVectorPtr<InputImage> mImages;
        Utils::SparseVectorPtr<StringValue> mStrings;
        vector<OutputState> mOutputs;

        // Input i holds the same value in both (images by object, texts by content).
        bool sameInput(const Values& other, std::size_t i) const;
        // Input i takes the other's value; never allocates when the tables have room for every input.
        void copyInput(const Values& other, std::size_t i);
        // What the engine is handed for input i: the numbers, the text's code points or the image's
        // texture record (null for an empty text or no image).
        const void* engineValue(std::size_t i) const;
    };

    // Caller's thread, at a push: the mirror takes every input and output format of the instance
    // that differs from it, and every stale input (no longer stale then).
    void update(const GraphInstance& instance);
    // The mirror, whole: what a push keeps.
    Values snapshot() const;
    // Render thread: the engine ran the input job that carried input i of those values.
    void recordTaken(const Values& pushed, std::size_t i);
    // Render thread: the values the engine holds once the input jobs queued so far in that pass
    // have run: those of the last push pulled in it, else the record.
    const Values& queuedValues(std::uint64_t pass) const
    {
        return mQueuedPass == pass && mQueued != nullptr ? *mQueued : mEngine;
    }
    void setQueuedValues(std::uint64_t pass, const Values& values)
    {
        mQueuedPass = pass;
        mQueued = &values;
    }
    bool isLinked() const { return mBinary->mLinked; }

    std::uint32_t mUid;
    shared_ptr<LinkData> mLinkData;
    // The mirror (caller's thread).
    vector<InputState> mInputs;
    Utils::SparseVectorPtr<InputImage> mImages;
    Utils::SparseVectorPtr<StringValue> mStrings;
    vector<OutputState> mOutputs;
    // Per input: the next push carries it whatever the instance's modified marks say. A new state
    // starts with its texts and images stale: a push finds them changed by the instance's modified
    // flag, which an earlier state of the instance (before an engine switch, in another renderer)
    // may have taken already.
    vector<bool> mStaleInputs;
    // Per input: the flags its value is sent with (its type, and the hint flag unless it is a
    // system input).
    vector<std::uint32_t> mSendFlags;
    // Render thread: what the engine holds. It also keeps alive every image the engine refers to.
    // Its tables have room for every input from the start, so that recording never allocates (it
    // runs inside the engine's callbacks).
    Values mEngine;
    std::unique_ptr<GraphBinary, deleter<GraphBinary>> mBinary;
    // The instance (every instance is owned by shared pointers): the render thread locks it before
    // it calls back on it, so that the instance cannot be destroyed during the callback, and a
    // callback never names an instance whose destruction has begun (set at construction, read on
    // the render thread).
    std::weak_ptr<GraphInstance> mInstance;

private:
    // Render thread: the last push of the instance pulled in pass mQueuedPass.
    const Values* mQueued = nullptr;
    std::uint64_t mQueuedPass = 0;
};

} // namespace Details
} // namespace Parvora
