/*
 * Implements the host value type over server objects. make asks the factory for a new object, copy
 * goes through the target's value interface, and write and read go through its stream interface.
 */
#include "ValueBridge.h"

#include "zolt/server/ServerObject.h"
#include "zolt/server/StreamIO.h"
#include "zolt/server/Value.h"

namespace zt {
namespace Details {

namespace {

template <class I>
I* interfaceOf(zolt::RefObject& object)
{
    // Anything that is not a ServerObject has no interfaces here and yields null.
    auto* so = dynamic_cast<ServerObject*>(&object);
    return so ? so->Query<I>() : nullptr;
}

} // namespace

zolt::Ref<zolt::RefObject> ValueBridge::make()
{
    // Without a factory the result is a null value rather than a failure.
    return factory_ ? zolt::Ref<zolt::RefObject>(factory_->NewObject()) : zolt::Ref<zolt::RefObject>();
}

bool ValueBridge::copy(zolt::RefObject& to, zolt::RefObject& from)
{
    IZtValue* value = interfaceOf<IZtValue>(to);
    // Only the target needs the value interface; from is handed over as it is.
    return value && ZtSucceeded(value->Copy(&from));
}

bool ValueBridge::write(zolt::RefObject& value, zolt::ByteBlock& block)
{
    IZtStreamIO* io = interfaceOf<IZtStreamIO>(value);
    // A value without StreamIO reports success and leaves the block as it was.
    return !io || ZtSucceeded(io->Write(&block));
}

bool ValueBridge::read(zolt::RefObject& value, zolt::ByteBlock& block)
{
    IZtStreamIO* io = interfaceOf<IZtStreamIO>(value);
    return !io || ZtSucceeded(io->Read(&block));
}

} // namespace Details
} // namespace zt
