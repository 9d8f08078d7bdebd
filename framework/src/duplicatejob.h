#pragma once

// Re-creating cancelled jobs: what the re-created pushes compute from, and the outputs that the
// new job computes anyway.

#include <parvex/framework/memory.h>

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

    const LinkGraphs& mLinkGraphs;
    const OutputsFilter* mOutputsFilter;
    const States& mStates;
    // Per instance uid: the values its re-created pushes compute from instead of their own (those
    // of the last push of the instance by a job that runs first).
    map<std::uint32_t, const GraphState::Values*> mNewValues;
};

} // namespace Details
} // namespace Parvora
