#pragma once

#include "EngineContext.h"
#include "InputSlot.h"
#include "WorkerPool.h"
#include "parvex/parvex_engine.h"
#include "pvx/format/CacheMapping.h"
#include "pvx/format/EngineBinary.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

namespace pvx::render {

// The cores an output may be computed on: the cores the record does not exclude, at least one
// and at most the cores of the machine.
uint32_t allowedCores(const ParvexHardResources_& resources);

// Runs one engine binary: current input values (starting at their defaults), a first-in
// first-out queue of input and output jobs, and the textures waiting to be taken during
// the output-completed callback. Jobs are pushed from any thread and computed by Start on
// the calling thread; no lock is held while a callback runs.
class EngineHandle
{
public:
    EngineHandle(ParvexContext_* context, format::EngineBinary binary, const ParvexHardResources_* resources,
                 ParvexHandle_* self);
    ~EngineHandle();
    EngineHandle(const EngineHandle&) = delete;
    EngineHandle& operator=(const EngineHandle&) = delete;

    ParvexContext_* context() const { return mContext; }
    void setUserData(void* userData) { mUserData = userData; }
    void* userData() const { return mUserData; }

    uint32_t pushInput(uint32_t flags, uint32_t index, uint32_t type, const void* value, uintptr_t jobUserData);
    uint32_t pushOutputs(uint32_t flags, const uint32_t* indices, uint32_t count, uintptr_t jobUserData);
    uint32_t start();
    void requestStop() { mStopRequested = true; }
    void flush();
    uint32_t takeTexture(uint32_t outputIndex, ParvexTexture_& texture);

    uint32_t stateWord() const;
    void switchResources(const ParvexHardResources_& resources, ParvexHardResources_* previous);

    uint32_t outputCount() const { return uint32_t(mBinary.outputs.size()); }
    uint32_t inputCount() const { return uint32_t(mBinary.inputs.size()); }
    const format::BinaryOutput& output(uint32_t index) const { return mBinary.outputs[index]; }
    const format::BinaryInput& input(uint32_t index) const { return mBinary.inputs[index]; }

    // Copies the current values of `old` for the listed inputs present in both handles.
    void transferFrom(const EngineHandle& old, const std::vector<format::CacheKey>& keys);
    // The current value of an input (what the input jobs applied so far).
    InputSlot currentValue(uint32_t index) const;

private:
    struct Job
    {
        bool isOutput = false;
        uint32_t input = 0;
        InputSlot value;
        std::vector<uint32_t> outputs;
        size_t nextOutput = 0; // outputs before it are done (a stop came between two outputs)
        uintptr_t userData = 0;
    };

    void runInputJob(const Job& job);
    // False when a stop request ended the job between two outputs (the job keeps its place).
    bool runOutputJob(Job& job);
    bool computeTexture(uint32_t outputIndex, uintptr_t jobUserData, ParvexTexture_& texture);
    long findInput(const format::CacheKey& key) const;

    ParvexContext_* mContext; // one reference, dropped with the handle
    ParvexHandle_* mSelf;
    format::EngineBinary mBinary;
    std::map<format::CacheKey, uint32_t> mInputByKey; // input index by graph state, archive uid and type
    void* mUserData = nullptr;

    mutable std::mutex mMutex; // guards everything below
    std::vector<InputSlot> mValues;
    std::deque<Job> mQueue;
    std::map<uint32_t, ParvexTexture_> mWaitingTextures;
    ParvexHardResources_ mResources{};
    WorkerPool mWorkers; // used by Start only
    uint64_t mFlushGeneration = 0; // counts flushes, so a job taken before one is not put back
    std::atomic<bool> mStopRequested{false};
};

} // namespace pvx::render

struct ParvexHandle_
{
    ParvexHandle_(ParvexContext_* context, pvx::format::EngineBinary binary, const ParvexHardResources_* resources)
        : handle(context, std::move(binary), resources, this)
    {
    }
    pvx::render::EngineHandle handle;
};
