/*
 * Holds an image input's current image and reports a change when the image is replaced or its
 * pixels were written through a scoped access since the last check.
 */
#include <parvex/framework/inputinstance.h>

namespace Parvora
{

InputInstanceImage::InputInstanceImage(const InputDescImage& desc, GraphInstance& parentGraph)
    : InputInstanceBase(desc, parentGraph), mModified(false)
{
}

InputInstanceImage::~InputInstanceImage() = default;

const InputDescImage& InputInstanceImage::getDesc() const
{
    return static_cast<const InputDescImage&>(mDesc);
}

void InputInstanceImage::reset()
{
    setImage(shared_ptr<InputImage>());
}

bool InputInstanceImage::isNonDefault() const
{
    return mImage != nullptr;
}

bool InputInstanceImage::isModified(const void*) const
{
    // Both flags are read and cleared on every call, so one call consumes the change and the next
    // returns false.
    const bool imageDirty = mImage ? mImage->resolveDirty() : false;
    const bool modified = mModified;
    mModified = false;
    return imageDirty || modified;
}

void InputInstanceImage::setImage(const shared_ptr<InputImage>& image)
{
    if (image.get() == mImage.get())
        return;
    mImage = image;
    postModification();
    mModified = true;
}

} // namespace Parvora
