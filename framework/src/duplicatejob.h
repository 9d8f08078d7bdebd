#pragma once

// Re-creating cancelled jobs: the deltas carried over from dropped pushes, and the outputs that
// the new job computes anyway.

#include <parvex/framework/memory.h>

#include "deltastate.h"
#include "graphstate.h"

#include <cstdint>

namespace Parvora
{
namespace Details
{

class LinkGraphs;
class RenderJob;
class States;

// Per instance uid, the sorted output indices of a job.
class OutputsFilter
{
public:
    explicit OutputsFilter(const RenderJob& job);

    map<std::uint32_t, vector<std::uint32_t>> mOutputs;
};

class DuplicateJob
{
public:
    DuplicateJob(const LinkGraphs& linkGraphs, const OutputsFilter* filter, const States& states);

    // A dropped push: its delta is carried to the next push of the same instance.
    void append(std::uint32_t uid, const DeltaState& delta);
    // A cancelled push is undone before the re-created ones.
    void prepend(std::uint32_t uid, const DeltaState& delta);
    // A kept push takes over what was carried for its instance.
    void fix(std::uint32_t uid, DeltaState& delta);

    const LinkGraphs& mLinkGraphs;
    const OutputsFilter* mOutputsFilter;
    const States& mStates;
    map<std::uint32_t, DeltaState> mDeltas;
    // Per instance uid: the values its re-created pushes compute from instead of their own (those
    // of the last push of the instance by a job that runs first).
    map<std::uint32_t, const GraphState::Values*> mNewValues;
};

} // namespace Details
} // namespace Parvora
