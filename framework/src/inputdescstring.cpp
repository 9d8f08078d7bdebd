/*
 * String input description: it reports itself as a string, clones by copy construction and
 * instantiates a string input bound to the given graph.
 */
#include <parvex/framework/inputdesc.h>
#include <parvex/framework/inputinstance.h>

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

InputInstancePtr InputDescString::instantiate(GraphInstance& graph) const
{
    return InputInstancePtr(Details::newObject<InputInstanceString>(*this, graph));
}

} // namespace Parvora
