#pragma once
// The value server "test.ProbeValue": a string of bytes kept in an object channel.
// Its text (val_GetString / val_SetString) is the bytes as hex; it copies another
// probe value (val_Copy); it stores itself as a length and the bytes (io_Write) and
// refuses to store the bytes "no-save"; io_Read refuses a block that ends before the
// length it announces.

#include <cstdint>
#include <vector>

#include "zolt/sdk.h"

namespace testmodule {

class ProbeValue : public CZtImpl_Value, public CZtImpl_StreamIO {
public:
    static void init_Type();

    ZtResult val_Copy(zolt::RefObject* other) override;
    ZtResult val_GetString(char* buf, unsigned len) override;
    ZtResult val_SetString(const char* value) override;
    ZtResult io_Write(zolt::ByteBlock* stream) override;
    ZtResult io_Read(zolt::ByteBlock* stream) override;

    std::vector<std::uint8_t> bytes;
};

// The hex text of the probe value in an item's object channel, read the way a plug-in
// reads one ("(none)" when the channel holds no probe value).
std::string ProbeText(zolt::Item* item, const char* channel);

} // namespace testmodule
