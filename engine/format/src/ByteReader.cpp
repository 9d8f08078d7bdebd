/*
 * Reads little-endian integers, floats, length-prefixed strings and borrowed byte ranges from a
 * fixed buffer. A failed read clears a sticky ok flag, after which every later read fails too, so
 * a caller can read several fields and test ok() once.
 */
#include "pvx/format/ByteReader.h"

#include <cstring>

namespace pvx::format {

// A null data pointer gives an empty reader, whatever size says.
ByteReader::ByteReader(const void* data, size_t size)
    : mData(static_cast<const uint8_t*>(data)), mSize(data ? size : 0)
{
}

bool ByteReader::take(void* out, size_t size)
{
    // mPos never exceeds mSize, so mSize - mPos cannot wrap, and this test holds for any requested
    // size.
    if (!mOk || size > mSize - mPos)
    {
        mOk = false;
        // The output is zeroed so that a failed read never leaves stale bytes in it.
        std::memset(out, 0, size);
        return false;
    }
    std::memcpy(out, mData + mPos, size);
    mPos += size;
    return true;
}

bool ByteReader::u8(uint8_t& value) { return take(&value, 1); }

bool ByteReader::u32(uint32_t& value)
{
    uint8_t b[4];
    if (!take(b, 4))
    {
        value = 0;
        return false;
    }
    value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

bool ByteReader::i32(int32_t& value)
{
    uint32_t raw = 0;
    bool result = u32(raw);
    value = int32_t(raw);
    return result;
}

bool ByteReader::u64(uint64_t& value)
{
    uint32_t low = 0, high = 0;
    bool result = u32(low) && u32(high);
    value = uint64_t(high) << 32 | low;
    return result;
}

bool ByteReader::f32(float& value)
{
    uint32_t raw = 0;
    bool result = u32(raw);
    std::memcpy(&value, &raw, 4);
    return result;
}

bool ByteReader::string(std::string& value)
{
    uint32_t size = 0;
    const uint8_t* data = nullptr;
    if (!count(size, 1) || !bytes(data, size))
        return false;
    value.assign(reinterpret_cast<const char*>(data), size);
    return true;
}

bool ByteReader::bytes(const uint8_t*& data, size_t size)
{
    if (!mOk || size > mSize - mPos)
    {
        mOk = false;
        data = nullptr;
        return false;
    }
    data = mData + mPos;
    mPos += size;
    return true;
}

bool ByteReader::count(uint32_t& value, size_t itemSize)
{
    if (!u32(value))
        return false;
    // itemSize is the least number of bytes one item takes. With 30 bytes left and itemSize 12, 30
    // / 12 is 2, so a count of 3 fails. An itemSize of 0 skips the check.
    if (itemSize != 0 && value > remaining() / itemSize)
    {
        mOk = false;
        value = 0;
        return false;
    }
    return true;
}

} // namespace pvx::format
