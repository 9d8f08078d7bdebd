/*
 * Image input description: it reports itself as an image, clones by copy construction and
 * instantiates an image input bound to the given graph; it starts as a colour, non-float image
 * with unknown channel use.
 */
#include <parvex/framework/inputdesc.h>
#include <parvex/framework/inputinstance.h>

#include "newobject.h"

namespace Parvora
{

InputDescImage::InputDescImage()
    : InputDescBase(InputType_Image), mIsColor(true), mIsFloat(false), mChannelUse(ChannelUse_Unknown)
{
}

bool InputDescImage::isImage() const
{
    return true;
}

InputDescPtr InputDescImage::clone() const
{
    return InputDescPtr(Details::newObject<InputDescImage>(*this));
}

InputInstancePtr InputDescImage::instantiate(GraphInstance& graph) const
{
    return InputInstancePtr(Details::newObject<InputInstanceImage>(*this, graph));
}

} // namespace Parvora
