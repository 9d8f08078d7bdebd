/*
 * Keeps a counted reference to a byte block and forwards writes to it. Until set attaches a
 * non-null block, both write calls return an invalid-argument code.
 */
#include "zolt/sdk/CZtUser_BlockWrite.h"

#include <cstdint>

bool CZtLoc_BlockWrite::set(zolt::ByteBlock* stream)
{
    stream_ = zolt::Ref<zolt::ByteBlock>(stream);
    return stream != nullptr;
}

ZtResult CZtLoc_BlockWrite::WriteI4(const int* values, unsigned count)
{
    if (!stream_ || (!values && count > 0))
        return ZTRC_INVALIDARG;
    // Each int is cast to std::int32_t and written one at a time. A zero count writes nothing,
    // even when values is null.
    for (unsigned i = 0; i < count; ++i)
        stream_->writeI4(static_cast<std::int32_t>(values[i]));
    return ZT_OK;
}

ZtResult CZtLoc_BlockWrite::WriteI1(const void* buffer, unsigned count)
{
    if (!stream_ || (!buffer && count > 0))
        return ZTRC_INVALIDARG;
    stream_->writeI1(buffer, count);
    return ZT_OK;
}
