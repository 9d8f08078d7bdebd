/*
 * Drives one engine computation. A Computation is built, optionally flushing what the engine still
 * holds, and then inputs and outputs are pushed with the current user value. run() re-pushes the
 * hinted inputs and the outputs as sorted, de-duplicated hints before starting the engine. The
 * hint and output lists grow with each push and are only read by run.
 */
#include "computation.h"

#include "engine.h"
#include "inputstate.h"

#include <algorithm>

namespace Parvora
{
namespace Details
{

// Each computation takes the next pass number of the engine, and the counter is bumped before any
// flush.
Computation::Computation(Engine& engine, bool flushFirst) : mEngine(engine), mUserData(0), mPass(++engine.mPasses)
{
    if (flushFirst)
        mEngine.flush();
}

bool Computation::pushInput(std::uint32_t engineIndex, const InputState& state, const void* value)
{
    // Only the low byte of typeFlags goes to the engine as the type code.
    const std::uint32_t type = state.typeFlags & 0xFFu;
    const bool accepted = mEngine.mDynLoad.get<DynLoad::HandlePushSetInput>()(mEngine.mHandle, 0, engineIndex, type,
                                                                            value, mUserData) == 0;
    if ((state.typeFlags & InputState::HintFlag) != 0)
        mHintInputs.push_back((engineIndex << 8) | type);
    return accepted;
}

void Computation::pushOutputs(const vector<std::uint32_t>& engineIndices)
{
    mEngine.mDynLoad.get<DynLoad::HandlePushOutputs>()(mEngine.mHandle, 0, engineIndices.data(),
                                                       std::uint32_t(engineIndices.size()), mUserData);
    mOutputIndices.insert(mOutputIndices.end(), engineIndices.begin(), engineIndices.end());
}

namespace
{

void sortUnique(vector<std::uint32_t>& values)
{
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
}

} // namespace

void Computation::run()
{
    const DynLoad& table = mEngine.mDynLoad;
    if (!mHintInputs.empty())
    {
        // Duplicates come from pushing the same input in several batches; each hint is sent once.
        sortUnique(mHintInputs);
        for (std::uint32_t hint : mHintInputs)
            table.get<DynLoad::HandlePushSetInput>()(mEngine.mHandle, PARVEX_PUSH_HINT, hint >> 8, hint & 0xFFu,
                                                     nullptr, 0);
    }
    if (!mOutputIndices.empty())
    {
        sortUnique(mOutputIndices);
        table.get<DynLoad::HandlePushOutputs>()(mEngine.mHandle, PARVEX_PUSH_HINT, mOutputIndices.data(),
                                                std::uint32_t(mOutputIndices.size()), 0);
    }
    table.get<DynLoad::HandleStart>()(mEngine.mHandle, 0);
}

} // namespace Details
} // namespace Parvora
