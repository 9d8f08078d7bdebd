/*
 * The base description answers false to every type query and has no raw default; the numerical
 * base overrides only isNumerical, leaving the rest to derived types.
 */
#include <parvex/framework/inputdesc.h>

namespace Parvora
{

InputDescBase::InputDescBase(std::int32_t typeCode)
    : mUid(0), mType(typeCode), mIsSystem(false), mGuiWidget(GuiWidget_None)
{
}

InputDescBase::~InputDescBase() = default;

bool InputDescBase::isNumerical() const
{
    return false;
}

bool InputDescBase::isImage() const
{
    return false;
}

bool InputDescBase::isString() const
{
    return false;
}

const void* InputDescBase::getRawDefault() const
{
    return nullptr;
}

bool InputDescNumericalBase::isNumerical() const
{
    return true;
}

} // namespace Parvora
