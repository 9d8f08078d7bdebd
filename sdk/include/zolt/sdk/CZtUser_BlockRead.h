#pragma once
// Reading an object value's bytes back from the block the host hands io_Read.
// Integers are 4 bytes, least significant byte first, as CZtUser_BlockWrite wrote them.

#include "zolt/ZtResult.h"
#include "zolt/core/ByteBlock.h"

class CZtLoc_BlockRead {
public:
    CZtLoc_BlockRead() = default;
    explicit CZtLoc_BlockRead(zolt::ByteBlock* stream) : stream_(stream) {}
    virtual ~CZtLoc_BlockRead() = default;

    bool test() const { return static_cast<bool>(stream_); }
    bool set(zolt::ByteBlock* stream);

    // Reads count integers into values. ZT_OK when all were read; ZTRC_FAILED when the
    // block ends first (the integers read so far are stored, a partial one is not).
    // *read, when given, gets the number of integers read.
    ZtResult ReadI4(int* values, unsigned count = 1, unsigned* read = nullptr);
    // Reads count bytes into buffer. ZT_OK when all were read; ZTRC_FAILED when the
    // block ends first (the bytes that remained are stored, the rest of the buffer is
    // left as it was). *read, when given, gets the number of bytes read.
    ZtResult ReadI1(void* buffer, unsigned count, unsigned* read = nullptr);

protected:
    zolt::Ref<zolt::ByteBlock> stream_;
};

class CZtUser_BlockRead : public CZtLoc_BlockRead {
public:
    using CZtLoc_BlockRead::CZtLoc_BlockRead;
};
