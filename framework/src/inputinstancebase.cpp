/*
 * Shared behaviour of graph inputs: a change invalidates the outputs the description lists for the
 * input, and numerical inputs compare and copy their value as getRawSize raw bytes.
 */
#include <parvex/framework/graphinstance.h>
#include <parvex/framework/inputinstance.h>
#include <parvex/framework/visibleif.h>

#include <cstring>

namespace Parvora
{

InputInstanceBase::InputInstanceBase(const InputDescBase& desc, GraphInstance& parentGraph)
    : mDesc(desc), mParentGraph(parentGraph), mIsSystem(desc.mIsSystem)
{
}

InputInstanceBase::~InputInstanceBase() = default;

void InputInstanceBase::postModification()
{
    // A uid with no matching output in the parent graph is skipped.
    for (std::uint32_t uid : mDesc.mAlteredOutputUids)
    {
        if (OutputInstance* output = mParentGraph.findOutput(uid))
            output->invalidate();
    }
}

bool InputInstanceBase::IsVisible() const
{
    return VisibleIf::EvalVisibleIf(*this);
}

bool InputInstanceNumericalBase::isModified(const void* rawValue) const
{
    // A missing previous value always counts as a change.
    if (rawValue == nullptr)
        return true;
    return std::memcmp(rawValue, getRawData(), getRawSize()) != 0;
}

vector<unsigned char> InputInstanceNumericalBase::getRawValue() const
{
    const unsigned char* bytes = static_cast<const unsigned char*>(getRawData());
    return vector<unsigned char>(bytes, bytes + getRawSize());
}

} // namespace Parvora
