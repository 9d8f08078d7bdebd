/*
 * Numerical graph inputs for float and int scalars and vectors: each starts at the description's
 * default, and a set that changes it invalidates dependent outputs through postModification. Text
 * goes through the value writer and strict reader, and the raw-data pair exposes the value's bytes
 * to the base's byte comparison.
 */
#include <parvex/framework/inputinstance.h>

#include "valuetext.h"

namespace Parvora
{
namespace
{

// Exact comparison; a NaN component makes the values differ, so setting NaN always counts.
template <class T>
bool differs(const T& a, const T& b)
{
    return !(a == b);
}

} // namespace

template <class T>
InputInstanceNumerical<T>::InputInstanceNumerical(const InputDescNumerical<T>& desc, GraphInstance& parentGraph)
    : InputInstanceNumericalBase(desc, parentGraph), mValue(desc.mDefaultValue)
{
}

template <class T>
const InputDescNumerical<T>& InputInstanceNumerical<T>::getDesc() const
{
    return static_cast<const InputDescNumerical<T>&>(mDesc);
}

template <class T>
void InputInstanceNumerical<T>::reset()
{
    setValue(getDesc().mDefaultValue);
}

template <class T>
bool InputInstanceNumerical<T>::isNonDefault() const
{
    return differs(mValue, getDesc().mDefaultValue);
}

template <class T>
string InputInstanceNumerical<T>::getValueAsString() const
{
    return Details::writeValue(mValue);
}

template <class T>
bool InputInstanceNumerical<T>::setValue(const string& text)
{
    T value{};
    // Text that does not parse leaves the current value untouched and returns false.
    if (!Details::readValueStrict(text, value))
        return false;
    setValue(value);
    return true;
}

template <class T>
const void* InputInstanceNumerical<T>::getRawData() const
{
    return &mValue;
}

template <class T>
std::size_t InputInstanceNumerical<T>::getRawSize() const
{
    return sizeof(T);
}

template <class T>
void InputInstanceNumerical<T>::setValue(const T& value)
{
    // Setting an equal value changes nothing and invalidates no outputs.
    if (!differs(value, mValue))
        return;
    mValue = value;
    postModification();
}

// Only these eight types are compiled here; an instance of any other type would find no
// definitions to link against.
template class InputInstanceNumerical<float>;
template class InputInstanceNumerical<Math::Vector2<float>>;
template class InputInstanceNumerical<Math::Vector3<float>>;
template class InputInstanceNumerical<Math::Vector4<float>>;
template class InputInstanceNumerical<int>;
template class InputInstanceNumerical<Math::Vector2<int>>;
template class InputInstanceNumerical<Math::Vector3<int>>;
template class InputInstanceNumerical<Math::Vector4<int>>;

} // namespace Parvora
