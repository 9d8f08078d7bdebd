/*
 * Numeric input descriptions for the eight float and integer scalar and vector types, each mapped
 * to its input type code at compile time. Defaults and minimums are value-initialised and maximums
 * start at one in every component. clone copies the description and instantiate makes the numeric
 * input instance of the same type. The explicit instantiations at the end are the only types built
 * here.
 */
#include <parvex/framework/inputdesc.h>
#include <parvex/framework/inputinstance.h>

#include "newobject.h"

namespace Parvora
{
namespace
{

// The primary template's -1 marks a type without a code, which the constructor's static_assert
// rejects.
template <class T>
constexpr std::int32_t kTypeCode = -1;
template <>
constexpr std::int32_t kTypeCode<float> = InputType_Float;
template <>
constexpr std::int32_t kTypeCode<Math::Vector2<float>> = InputType_Float2;
template <>
constexpr std::int32_t kTypeCode<Math::Vector3<float>> = InputType_Float3;
template <>
constexpr std::int32_t kTypeCode<Math::Vector4<float>> = InputType_Float4;
template <>
constexpr std::int32_t kTypeCode<int> = InputType_Integer;
template <>
constexpr std::int32_t kTypeCode<Math::Vector2<int>> = InputType_Integer2;
template <>
constexpr std::int32_t kTypeCode<Math::Vector3<int>> = InputType_Integer3;
template <>
constexpr std::int32_t kTypeCode<Math::Vector4<int>> = InputType_Integer4;

// A value of T with every component equal to one.
template <class T>
T allOnes()
{
    if constexpr (std::is_arithmetic_v<T>)
    {
        return T(1);
    }
    else
    {
        // Components are set by index up to the type's component count, so a Vector3<int> gets
        // three ones; that count must match the vector's size.
        T value;
        for (std::size_t i = 0; i < getComponentsCount(kTypeCode<T>); ++i)
            value[i] = 1;
        return value;
    }
}

} // namespace

template <class T>
InputDescNumerical<T>::InputDescNumerical()
    : InputDescNumericalBase(kTypeCode<T>), mDefaultValue(), mMinValue(), mMaxValue(allOnes<T>())
{
    static_assert(kTypeCode<T> >= 0, "numeric inputs exist for the eight numeric value types only");
}

template <class T>
const void* InputDescNumerical<T>::getRawDefault() const
{
    // The pointer is into this description and is valid only while the description lives.
    return &mDefaultValue;
}

template <class T>
InputDescPtr InputDescNumerical<T>::clone() const
{
    return InputDescPtr(Details::newObject<InputDescNumerical<T>>(*this));
}

template <class T>
InputInstancePtr InputDescNumerical<T>::instantiate(GraphInstance& graph) const
{
    return InputInstancePtr(Details::newObject<InputInstanceNumerical<T>>(*this, graph));
}

template class InputDescNumerical<float>;
template class InputDescNumerical<Math::Vector2<float>>;
template class InputDescNumerical<Math::Vector3<float>>;
template class InputDescNumerical<Math::Vector4<float>>;
template class InputDescNumerical<int>;
template class InputDescNumerical<Math::Vector2<int>>;
template class InputDescNumerical<Math::Vector3<int>>;
template class InputDescNumerical<Math::Vector4<int>>;

} // namespace Parvora
