#include <parvex/framework/inputdesc.h>

#include "newobject.h"

namespace Parvora
{

InputDescString::InputDescString() : InputDescBase(InputType_String) {}

bool InputDescString::isString() const
{
    return true;
}

InputDescPtr InputDescString::clone() const
{
    return InputDescPtr(Details::newObject<InputDescString>(*this));
}

} // namespace Parvora
