/*
 * Appends little-endian values to a growing byte vector, in the layouts ByteReader reads back: a
 * u64 as its low word then its high word, a float as its raw bits, and a string as a u32 length
 * followed by its bytes.
 */
#include "pvx/format/ByteWriter.h"

#include <cstring>

namespace pvx::format {

void ByteWriter::u32(uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        mBytes.push_back(uint8_t(value >> (8 * i)));
}

void ByteWriter::u64(uint64_t value)
{
    u32(uint32_t(value));
    u32(uint32_t(value >> 32));
}

void ByteWriter::f32(float value)
{
    uint32_t raw;
    std::memcpy(&raw, &value, 4);
    u32(raw);
}

void ByteWriter::string(const std::string& value)
{
    u32(uint32_t(value.size()));
    bytes(value.data(), value.size());
}

void ByteWriter::bytes(const void* data, size_t size)
{
    const uint8_t* begin = static_cast<const uint8_t*>(data);
    mBytes.insert(mBytes.end(), begin, begin + size);
}

} // namespace pvx::format
