/*
 * Default Read and Write of a stream server return not-implemented. The binding rejects a null
 * block and runs both calls through Guard on the object's overrides.
 */
#include "zolt/server/StreamIO.h"

#include "zolt/server/Guard.h"

ZtResult CZtImpl_StreamIO::io_Write(zolt::ByteBlock* stream)
{
    (void)stream;
    return ZTRC_NOTIMPL;
}

ZtResult CZtImpl_StreamIO::io_Read(zolt::ByteBlock* stream)
{
    (void)stream;
    return ZTRC_NOTIMPL;
}

namespace zt {
namespace Details {

namespace {

class StreamIOBinding : public IZtStreamIO {
public:
    explicit StreamIOBinding(CZtImpl_StreamIO* object) : o_(object) {}

    ZtResult Write(zolt::ByteBlock* stream) override
    {
        // A null block never reaches the object, so io_Write and io_Read are only handed a real
        // block.
        if (!stream)
            return ZTRC_INVALIDARG;
        return Guard([&] { return o_->io_Write(stream); });
    }
    ZtResult Read(zolt::ByteBlock* stream) override
    {
        if (!stream)
            return ZTRC_INVALIDARG;
        return Guard([&] { return o_->io_Read(stream); });
    }

private:
    CZtImpl_StreamIO* o_;
};

} // namespace

// The binding holds a plain pointer to the object. ServerObject drops its bindings before it
// destroys the object, so the binding never outlives it there.
std::unique_ptr<IZtInterface> BindStreamIO(CZtImpl_StreamIO* object)
{
    return std::make_unique<StreamIOBinding>(object);
}

} // namespace Details
} // namespace zt
