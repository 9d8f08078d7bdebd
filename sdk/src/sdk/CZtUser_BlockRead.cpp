/*
 * Reads 4-byte integers and raw bytes from a held byte block, reporting through an optional
 * counter how many items were read.
 */
#include "zolt/sdk/CZtUser_BlockRead.h"

#include <cstdint>

bool CZtLoc_BlockRead::set(zolt::ByteBlock* stream)
{
    stream_ = zolt::Ref<zolt::ByteBlock>(stream);
    return stream != nullptr;
}

ZtResult CZtLoc_BlockRead::ReadI4(int* values, unsigned count, unsigned* read)
{
    // The counter is zeroed first so that it is valid on every early return.
    if (read)
        *read = 0;
    // A null buffer is accepted only for a count of zero.
    if (!stream_ || (!values && count > 0))
        return ZTRC_INVALIDARG;
    for (unsigned i = 0; i < count; ++i) {
        std::int32_t v = 0;
        if (!stream_->readI4(v))
            return ZTRC_FAILED;
        values[i] = static_cast<int>(v);
        // The counter is updated after each value, so on failure it holds the number of values
        // stored, for example 2 when the third read fails.
        if (read)
            *read = i + 1;
    }
    return ZT_OK;
}

ZtResult CZtLoc_BlockRead::ReadI1(void* buffer, unsigned count, unsigned* read)
{
    if (read)
        *read = 0;
    if (!stream_ || (!buffer && count > 0))
        return ZTRC_INVALIDARG;
    const std::size_t n = stream_->readI1(buffer, count);
    if (read)
        *read = static_cast<unsigned>(n);
    // A short read still reports the bytes read, but answers failed.
    return n == count ? ZT_OK : ZTRC_FAILED;
}
