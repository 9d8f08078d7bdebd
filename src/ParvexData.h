#pragma once
// The value type "Vdl.DataSrv" of the material item's "Vdl.InternalData" channel, in
// which scenes of the older release keep their record. The value keeps the bytes it
// was read from and writes them back unchanged, so saving a scene loses nothing; the
// record inside them is not read yet.

#include <cstdint>
#include <vector>

#include "zolt/sdk.h"

class ParvexData : public CZtImpl_Value, public CZtImpl_StreamIO {
public:
    // Registers the server "Vdl.DataSrv" (Value, StreamIO).
    static void init_Type();

    ZtResult val_Copy(zolt::RefObject* other) override;
    ZtResult io_Write(zolt::ByteBlock* stream) override;
    ZtResult io_Read(zolt::ByteBlock* stream) override;

    // The bytes last read, empty for a new value.
    std::vector<std::uint8_t> mBytes;
};
