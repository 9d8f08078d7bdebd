#include "duplicatejob.h"

#include "renderjob.h"

namespace Parvora
{
namespace Details
{

OutputsFilter::OutputsFilter(const RenderJob& job)
{
    job.fill(*this);
}

DuplicateJob::DuplicateJob(const LinkGraphs& linkGraphs, const OutputsFilter* filter, const States& states)
    : mLinkGraphs(linkGraphs), mOutputsFilter(filter), mStates(states)
{
}

void DuplicateJob::append(std::uint32_t uid, const DeltaState& delta)
{
    auto found = mDeltas.find(uid);
    if (found == mDeltas.end())
    {
        mDeltas.emplace(uid, delta);
        return;
    }
    found->second.append(delta, DeltaState::Override);
    if (found->second.empty())
        mDeltas.erase(found);
}

void DuplicateJob::prepend(std::uint32_t uid, const DeltaState& delta)
{
    mDeltas[uid].append(delta, DeltaState::Reverse);
}

void DuplicateJob::fix(std::uint32_t uid, DeltaState& delta)
{
    auto found = mDeltas.find(uid);
    if (found == mDeltas.end())
        return;
    delta.append(found->second, DeltaState::Merge);
    mDeltas.erase(found);
}

} // namespace Details
} // namespace Parvora
