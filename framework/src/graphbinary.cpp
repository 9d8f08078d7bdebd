/*
 * Builds one graph's placement record from its instance and keeps the output formats in step with
 * link outcomes. The constructor stores each input and output uid as both its initial and its
 * translated value, with an invalid engine index, and builds pointer views sorted by initial uid.
 * linked() saves the current formats and linkFailed() restores them, so a failed link rolls the
 * formats back only as far as the last successful link.
 */
#include "graphbinary.h"

#include <parvex/framework/graphinstance.h>

#include <algorithm>

namespace Parvora
{
namespace Details
{

GraphBinary::GraphBinary(const GraphInstance& instance) : mLinked(false)
{
    mInputs.reserve(instance.getInputs().size());
    for (const InputInstancePtr& input : instance.getInputs())
        mInputs.push_back(Entry{input->getDesc().mUid, input->getDesc().mUid, invalidIndex});
    mOutputs.reserve(instance.getOutputs().size());
    for (const OutputInstancePtr& output : instance.getOutputs())
    {
        Output entry;
        entry.initialUid = entry.translatedUid = output->mDesc.mUid;
        entry.index = invalidIndex;
        entry.descFormat = output->mDesc.mFormat;
        entry.descMipmaps = int(output->mDesc.mMipmaps);
        entry.descFormatOverridden = output->mDesc.mFormatOverridden;
        mOutputs.push_back(entry);
    }
    // These views point into mInputs and mOutputs, so those vectors must not grow or reallocate
    // after construction, or the pointers dangle.
    for (Entry& entry : mInputs)
        mInputsByInitialUid.push_back(&entry);
    for (Output& entry : mOutputs)
        mOutputsByInitialUid.push_back(&entry);
    // A stable sort keeps instance order among entries that share an initial uid.
    std::stable_sort(mInputsByInitialUid.begin(), mInputsByInitialUid.end(), InitialUidOrder());
    std::stable_sort(mOutputsByInitialUid.begin(), mOutputsByInitialUid.end(), InitialUidOrder());
}

void GraphBinary::resetTranslatedUids()
{
    for (Entry& entry : mInputs)
    {
        entry.translatedUid = entry.initialUid;
        entry.index = invalidIndex;
    }
    for (Output& entry : mOutputs)
    {
        entry.translatedUid = entry.initialUid;
        entry.index = invalidIndex;
    }
}

void GraphBinary::linked()
{
    mLinked = true;
    for (Output& output : mOutputs)
    {
        output.linkedFormat = output.format;
        output.linkedFormatOverridden = output.formatOverridden;
    }
}

void GraphBinary::linkFailed()
{
    for (Output& output : mOutputs)
    {
        output.format = output.linkedFormat;
        output.formatOverridden = output.linkedFormatOverridden;
    }
}

} // namespace Details
} // namespace Parvora
