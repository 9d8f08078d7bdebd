#pragma once

// One computation on the engine handle: changed inputs and wanted outputs pushed, then started.

#include <parvex/framework/memory.h>

#include <cstdint>

namespace Parvora
{
namespace Details
{

class Engine;
class InputState;

class Computation
{
public:
    // Drops the jobs left in the engine first when flushFirst is set.
    Computation(Engine& engine, bool flushFirst);

    // Pushes one input value; true when the engine accepted it.
    bool pushInput(std::uint32_t engineIndex, const InputState& state, const void* value);
    void pushOutputs(const vector<std::uint32_t>& engineIndices);
    // Re-sends the hinted inputs and the outputs as hints, then starts the engine; every callback
    // of the computation has been made when it returns.
    void run();

    Engine& mEngine;
    vector<std::uint32_t> mOutputIndices;
    vector<std::uint32_t> mHintInputs;
    // The job user value sent with every push: the push batch being pulled.
    std::uintptr_t mUserData;
    // Number of the render pass, new for each computation of an engine.
    std::uint64_t mPass;
};

} // namespace Details
} // namespace Parvora
