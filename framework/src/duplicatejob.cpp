/*
 * Constructors of OutputsFilter, which the given job fills, and of DuplicateJob, which only stores
 * what it is given.
 */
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

} // namespace Details
} // namespace Parvora
