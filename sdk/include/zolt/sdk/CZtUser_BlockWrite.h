#pragma once
// Writing an object value's bytes into the block the host hands io_Write; the host
// stores the block in the scene file and gives it back to io_Read on load.

#include "zolt/ZtResult.h"
#include "zolt/core/ByteBlock.h"

class CZtLoc_BlockWrite {
public:
    CZtLoc_BlockWrite() = default;
    explicit CZtLoc_BlockWrite(zolt::ByteBlock* stream) : stream_(stream) {}
    virtual ~CZtLoc_BlockWrite() = default;

    bool test() const { return static_cast<bool>(stream_); }
    bool set(zolt::ByteBlock* stream);

    // Appends count integers, 4 bytes each, least significant byte first.
    ZtResult WriteI4(const int* values, unsigned count = 1);
    // Appends count bytes.
    ZtResult WriteI1(const void* buffer, unsigned count);

protected:
    zolt::Ref<zolt::ByteBlock> stream_;
};

class CZtUser_BlockWrite : public CZtLoc_BlockWrite {
public:
    using CZtLoc_BlockWrite::CZtLoc_BlockWrite;
};
