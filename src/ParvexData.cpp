#include "ParvexData.h"

void ParvexData::init_Type()
{
    auto* factory = new CZtPolymorph<ParvexData>;
    factory->AddInterface(new CZtIfc_Value<ParvexData>);
    factory->AddInterface(new CZtIfc_StreamIO<ParvexData>);
    zt::AddServer("Vdl.DataSrv", factory);
}

ZtResult ParvexData::val_Copy(zolt::RefObject* other)
{
    ParvexData* from = zt::CastServer<ParvexData>("Vdl.DataSrv", other);
    if (!from)
        return ZTRC_INVALIDARG;
    mBytes = from->mBytes;
    return ZT_OK;
}

ZtResult ParvexData::io_Write(zolt::ByteBlock* stream)
{
    if (mBytes.empty())
        return ZT_OK;
    CZtUser_BlockWrite write(stream);
    return write.WriteI1(mBytes.data(), static_cast<unsigned>(mBytes.size()));
}

ZtResult ParvexData::io_Read(zolt::ByteBlock* stream)
{
    CZtUser_BlockRead read(stream);
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[4096];
    unsigned got = 0;
    do {
        got = 0;
        read.ReadI1(chunk, sizeof chunk, &got);
        bytes.insert(bytes.end(), chunk, chunk + got);
    } while (got == sizeof chunk);
    mBytes = std::move(bytes);
    return ZT_OK;
}
