#pragma once
// The StreamIO interface of a value server: how its values are stored in scene files.
// On save the host hands io_Write a fresh block to write into; on load io_Read gets a
// block holding exactly the bytes io_Write wrote (wrap either in CZtUser_BlockWrite or
// CZtUser_BlockRead). A failure refuses the save or the load.

#include <memory>

#include "zolt/ZtResult.h"
#include "zolt/server/ServerFactory.h"

namespace zolt {
class ByteBlock;
} // namespace zolt

class IZtStreamIO : public zt::IZtInterface {
public:
    static constexpr const char* GUID = "9E367859-9FC9-4C9B-AC5C-C843AC7477F2";
    static constexpr const char* NAME = "StreamIO";

    virtual ZtResult Write(zolt::ByteBlock* stream) = 0;
    virtual ZtResult Read(zolt::ByteBlock* stream) = 0;
};

// Implementation base of the StreamIO interface: both methods answer ZTRC_NOTIMPL
// unless overridden.
class CZtImpl_StreamIO {
public:
    virtual ~CZtImpl_StreamIO() = default;

    virtual ZtResult io_Write(zolt::ByteBlock* stream);
    virtual ZtResult io_Read(zolt::ByteBlock* stream);
};

namespace zt {
namespace Details {
std::unique_ptr<IZtInterface> BindStreamIO(CZtImpl_StreamIO* object);
} // namespace Details
} // namespace zt

template <class T>
class CZtIfc_StreamIO : public zt::InterfaceAdapter {
public:
    CZtIfc_StreamIO() : InterfaceAdapter(IZtStreamIO::GUID, IZtStreamIO::NAME) {}
    std::unique_ptr<zt::IZtInterface> Bind(void* object) const override
    {
        return zt::Details::BindStreamIO(static_cast<T*>(object));
    }
};
