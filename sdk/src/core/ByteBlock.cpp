/*
 * Appends bytes to a growable buffer and reads them back from a single read position. Four-byte
 * integers are stored little-endian, lowest byte first, whatever the platform's byte order.
 */
#include "zolt/core/ByteBlock.h"

#include <algorithm>
#include <cstring>

namespace zolt {

void ByteBlock::writeI4(std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    // Example: 0x01020304 is appended as the bytes 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8)
        bytes_.push_back(static_cast<std::uint8_t>(u >> shift));
}

void ByteBlock::writeI1(const void* data, std::size_t count)
{
    if (count == 0 || !data)
        return;
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + count);
}

bool ByteBlock::readI4(std::int32_t& value)
{
    // With fewer than four bytes left, value is untouched and the read position does not move.
    if (remaining() < 4)
        return false;
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<std::uint32_t>(bytes_[readAt_ + static_cast<std::size_t>(i)]) << (8 * i);
    readAt_ += 4;
    value = static_cast<std::int32_t>(u);
    return true;
}

std::size_t ByteBlock::readI1(void* data, std::size_t count)
{
    const std::size_t n = std::min(count, remaining());
    if (n > 0 && data) {
        std::memcpy(data, bytes_.data() + readAt_, n);
        readAt_ += n;
    }
    // A null destination reads nothing and leaves the position, so 0 is returned even when bytes
    // remain.
    return data ? n : 0;
}

} // namespace zolt
