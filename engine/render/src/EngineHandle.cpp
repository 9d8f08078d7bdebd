/*
 * Runs one engine handle: push calls validate input values or output lists and queue them as jobs
 * under the mutex, and start drains the queue on the caller's thread. Input jobs overwrite one
 * current value. Output jobs compute each texture from a snapshot of the values and park it in the
 * waiting map while the output-completed callback may take it. Stops are honoured between jobs and
 * between a job's outputs, and a flush bumps a generation so an interrupted job is not requeued.
 */
#include "EngineHandle.h"

#include "OutputComputation.h"
#include "TestHooks.h"
#include "pvx/format/PixelFormat.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace pvx::render {

namespace {

// Longest string value copied from a push, in code points; the rest is cut.
constexpr size_t kMaxStringLength = 1u << 20;

// Image access through the context's lock and unlock callbacks (direct reads without them).
class CallbackImageLocker : public ImageLocker
{
public:
    // The lock and unlock callbacks are read once here, so a callback set during the pass is not
    // used until the next locker is made.
    CallbackImageLocker(const EngineContext& context, ParvexHandle_* handle, uintptr_t jobUserData)
        : mLock(context.callback<ParvexInputImageLockFn>(ParvexCallback_InputImageLock)),
          mUnlock(context.callback<ParvexInputImageUnlockFn>(ParvexCallback_InputImageUnlock)), mHandle(handle),
          mJobUserData(jobUserData)
    {
    }

    const ParvexTextureInput_* lock(uint32_t inputIndex, const ParvexTextureInput_* pushed) override
    {
        // The lock callback may replace the record through its pointer; a null pushed record is
        // returned without calling it.
        const ParvexTextureInput_* record = pushed;
        if (record && mLock)
            mLock(mHandle, mJobUserData, inputIndex, &record, nullptr);
        return record;
    }

    void unlock(uint32_t inputIndex, const ParvexTextureInput_* record) override
    {
        if (record && mUnlock)
            mUnlock(mHandle, mJobUserData, inputIndex, record);
    }

private:
    ParvexInputImageLockFn mLock;
    ParvexInputImageUnlockFn mUnlock;
    ParvexHandle_* mHandle;
    uintptr_t mJobUserData;
};

} // namespace

// Counts the zero entries of the exclusion list; e.g. 16 entries with 4 set on an 8-core machine
// gives 12, clamped to 8.
uint32_t allowedCores(const ParvexHardResources_& resources)
{
    uint32_t allowed = 0;
    for (uint8_t excluded : resources.coreExcluded)
        allowed += excluded == 0;
    uint32_t present = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp(allowed, 1u, present);
}

EngineHandle::EngineHandle(ParvexContext_* context, format::EngineBinary binary,
                           const ParvexHardResources_* resources, ParvexHandle_* self)
    : mContext(context), mSelf(self), mBinary(std::move(binary))
{
    mContext->retain();
    // Without a resource record the budget starts at the minimum, which stateWord does not report
    // as insufficient.
    if (resources)
        mResources = *resources;
    else
        mResources.memoryBudget = mResources.memoryBudgetMax = PARVEX_MIN_MEMORY_BUDGET;
    for (const format::BinaryInput& input : mBinary.inputs)
    {
        // The first input of a key is the one a transfer fills.
        mInputByKey.emplace(format::CacheKey{input.stateUid, input.initialUid, input.type}, uint32_t(mValues.size()));
        mValues.push_back({input.defaultValue, nullptr});
    }
}

EngineHandle::~EngineHandle()
{
    // Textures never taken are released while the context reference, and so its allocator
    // reference, is still held.
    for (auto& waiting : mWaitingTextures)
        TextureAllocator::release(waiting.second.pixels);
    mContext->unref();
}

uint32_t EngineHandle::pushInput(uint32_t flags, uint32_t index, uint32_t type, const void* value,
                                 uintptr_t jobUserData)
{
    // Index and type are checked before the flags, so a hint with a bad index or type still fails.
    if (index >= mBinary.inputs.size())
        return Parvex_ErrorOutOfRange;
    if (type != mBinary.inputs[index].type)
        return Parvex_ErrorTypeMismatch;
    // A hint is accepted and discarded; no job is queued.
    if (flags == PARVEX_PUSH_HINT)
        return Parvex_Success;
    if (flags != 0)
        return Parvex_ErrorInvalidArgument;

    Job job;
    job.input = index;
    job.userData = jobUserData;
    if (type == uint32_t(format::InputType::Image))
        job.value.image = static_cast<const ParvexTextureInput_*>(value);
    else if (type == uint32_t(format::InputType::String))
    {
        // Copies code points up to the zero terminator; a null pointer gives an empty string, and
        // longer text stops at kMaxStringLength.
        for (const uint32_t* codePoint = static_cast<const uint32_t*>(value);
             codePoint && *codePoint != 0 && job.value.value.text.size() < kMaxStringLength; ++codePoint)
            job.value.value.text.push_back(*codePoint);
    }
    else
    {
        if (!value)
            return Parvex_ErrorInvalidArgument;
        // Numeric values are copied as componentCount 4-byte words, so the caller's buffer must
        // hold that many.
        std::memcpy(job.value.value.raw.data(), value, 4 * format::componentCount(type));
    }
    std::lock_guard<std::mutex> lock(mMutex);
    mQueue.push_back(std::move(job));
    return Parvex_Success;
}

uint32_t EngineHandle::pushOutputs(uint32_t flags, const uint32_t* indices, uint32_t count, uintptr_t jobUserData)
{
    if (flags == PARVEX_PUSH_HINT)
        return Parvex_Success;
    if (flags != 0 || !indices || count == 0)
        return Parvex_ErrorInvalidArgument;
    Job job;
    job.isOutput = true;
    job.userData = jobUserData;
    // Any out-of-range index rejects the whole list and nothing is queued.
    for (uint32_t i = 0; i < count; ++i)
    {
        if (indices[i] >= mBinary.outputs.size())
            return Parvex_ErrorOutOfRange;
        job.outputs.push_back(indices[i]);
    }
    std::lock_guard<std::mutex> lock(mMutex);
    mQueue.push_back(std::move(job));
    return Parvex_Success;
}

uint32_t EngineHandle::start()
{
    for (;;)
    {
        Job job;
        uint64_t generation = 0;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            // A pending stop is consumed here, so one request ends exactly one Start before the
            // next job is taken.
            if (mStopRequested.exchange(false))
                return Parvex_ErrorStopped;
            if (mQueue.empty())
                return Parvex_Success;
            job = std::move(mQueue.front());
            mQueue.pop_front();
            generation = mFlushGeneration;
        }
        if (!job.isOutput)
        {
            runInputJob(job);
            continue;
        }
        if (runOutputJob(job))
            continue;
        // Stopped between two outputs: the rest of the job waits for the next Start, unless a
        // flush dropped the queue meanwhile.
        std::lock_guard<std::mutex> lock(mMutex);
        // Pushed to the front so the interrupted job, resuming at nextOutput, runs before jobs
        // queued after it.
        if (generation == mFlushGeneration)
            mQueue.push_front(std::move(job));
        // Cleared so the next Start does not stop at once on the same request.
        mStopRequested = false;
        return Parvex_ErrorStopped;
    }
}

void EngineHandle::flush()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mQueue.clear();
    ++mFlushGeneration;
    mStopRequested = false;
}

void EngineHandle::runInputJob(const Job& job)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mValues[job.input] = job.value;
    }
    if (auto completed = mContext->context.callback<ParvexJobCompletedFn>(ParvexCallback_JobCompleted))
        completed(mSelf, job.userData);
}

bool EngineHandle::runOutputJob(Job& job)
{
    auto outputCompleted = mContext->context.callback<ParvexOutputCompletedFn>(ParvexCallback_OutputCompleted);
    for (; job.nextOutput < job.outputs.size(); ++job.nextOutput)
    {
        // Nobody would take the texture: skip the work.
        if (!outputCompleted)
            break;
        // There is no stop check before a job's first output, so each job delivers at least one
        // output before it can be interrupted.
        if (job.nextOutput > 0 && mStopRequested)
            return false;
        uint32_t index = job.outputs[job.nextOutput];
        testhooks::beforeOutput(mContext->context, mSelf, index);
        ParvexTexture_ texture{};
        // A failed allocation skips this output silently: no texture is waiting and no output
        // callback runs for it.
        if (!computeTexture(index, job.userData, texture))
            continue;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            // An older untaken texture for the same index is released before being replaced in the
            // map.
            auto previous = mWaitingTextures.find(index);
            if (previous != mWaitingTextures.end())
                TextureAllocator::release(previous->second.pixels);
            mWaitingTextures[index] = texture;
        }
        // Called without the lock, so the callback can call takeTexture, which moves the texture
        // out of the waiting map.
        outputCompleted(mSelf, index, job.userData);
        // A texture the callback did not take is freed here.
        std::lock_guard<std::mutex> lock(mMutex);
        auto untaken = mWaitingTextures.find(index);
        if (untaken != mWaitingTextures.end())
        {
            TextureAllocator::release(untaken->second.pixels);
            mWaitingTextures.erase(untaken);
        }
    }
    if (auto completed = mContext->context.callback<ParvexJobCompletedFn>(ParvexCallback_JobCompleted))
        completed(mSelf, job.userData);
    return true;
}

bool EngineHandle::computeTexture(uint32_t outputIndex, uintptr_t jobUserData, ParvexTexture_& texture)
{
    std::vector<InputSlot> values;
    uint32_t workers = 1;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Values and the core count are snapshotted under the lock, so pushes and resource
        // switches during the computation apply to later outputs only.
        values = mValues;
        workers = allowedCores(mResources);
    }
    const format::BinaryOutput& output = mBinary.outputs[outputIndex];
    OutputComputation computation(mBinary, output, values);
    OutputSize size = computation.size();
    // Computed in 64 bits so width times height times bytes per pixel cannot wrap a 32-bit
    // product.
    uint64_t bytes = uint64_t(size.width) * size.height * format::bytesPerPixel(output.format);
    EngineContext& context = mContext->context;
    void* pixels = context.allocator().allocate(bytes, context.callback<ParvexAllocateFn>(ParvexCallback_Allocate),
                                                context.callback<ParvexFreeFn>(ParvexCallback_Free));
    if (!pixels)
        return false;
    CallbackImageLocker images(context, mSelf, jobUserData);
    computation.run(images, static_cast<uint8_t*>(pixels), mWorkers, workers);

    texture.pixels = pixels;
    texture.width = uint16_t(size.width);
    texture.height = uint16_t(size.height);
    texture.format = uint8_t(output.format);
    texture.channelOrder = PARVEX_CHANNEL_ORDER_RGBA;
    texture.mipmaps = 1;
    return true;
}

uint32_t EngineHandle::takeTexture(uint32_t outputIndex, ParvexTexture_& texture)
{
    std::lock_guard<std::mutex> lock(mMutex);
    auto waiting = mWaitingTextures.find(outputIndex);
    if (waiting == mWaitingTextures.end())
    {
        texture = ParvexTexture_{};
        return Parvex_ErrorNotAvailable;
    }
    texture = waiting->second;
    mWaitingTextures.erase(waiting);
    return Parvex_Success;
}

uint32_t EngineHandle::stateWord() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Only the memory budget is checked; the default budget equals the minimum and is not flagged.
    return mResources.memoryBudget < PARVEX_MIN_MEMORY_BUDGET ? PARVEX_STATE_INSUFFICIENT_RESOURCES : 0u;
}

void EngineHandle::switchResources(const ParvexHardResources_& resources, ParvexHardResources_* previous)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (previous)
        *previous = mResources;
    // The new record takes effect at the next output's snapshot; an output already being computed
    // keeps the old core count.
    mResources = resources;
}

long EngineHandle::findInput(const format::CacheKey& key) const
{
    auto found = mInputByKey.find(key);
    return found == mInputByKey.end() ? -1 : long(found->second);
}

void EngineHandle::transferFrom(const EngineHandle& old, const std::vector<format::CacheKey>& keys)
{
    std::vector<InputSlot> oldValues;
    {
        // Copies the old values under the old handle's lock, then takes its own, so both locks are
        // never held together.
        std::lock_guard<std::mutex> lock(old.mMutex);
        oldValues = old.mValues;
    }
    std::lock_guard<std::mutex> lock(mMutex);
    for (const format::CacheKey& key : keys)
    {
        long from = old.findInput(key), to = findInput(key);
        // Keys absent from either handle are skipped; image slots carry the record pointer as it
        // was pushed.
        if (from >= 0 && to >= 0)
            mValues[size_t(to)] = oldValues[size_t(from)];
    }
}

InputSlot EngineHandle::currentValue(uint32_t index) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mValues[index];
}

} // namespace pvx::render
