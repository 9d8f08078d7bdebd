/*
 * Holds a string input's value; a change sets a flag that isModified reads and clears, and
 * invalidates the dependent outputs.
 */
#include <parvex/framework/inputinstance.h>

namespace Parvora
{

// The flag starts set, so the first check reports a change even while the value is still the
// default.
InputInstanceString::InputInstanceString(const InputDescString& desc, GraphInstance& parentGraph)
    : InputInstanceBase(desc, parentGraph), mValue(desc.mDefaultValue), mModified(true)
{
}

InputInstanceString::~InputInstanceString() = default;

const InputDescString& InputInstanceString::getDesc() const
{
    return static_cast<const InputDescString&>(mDesc);
}

void InputInstanceString::reset()
{
    setString(getDesc().mDefaultValue);
}

bool InputInstanceString::isNonDefault() const
{
    return mValue != getDesc().mDefaultValue;
}

bool InputInstanceString::isModified(const void*) const
{
    const bool modified = mModified;
    mModified = false;
    return modified;
}

void InputInstanceString::setString(const string& value)
{
    if (value == mValue)
        return;
    mValue = value;
    mModified = true;
    postModification();
}

} // namespace Parvora
