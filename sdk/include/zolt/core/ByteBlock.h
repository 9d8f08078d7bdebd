#pragma once
// A block of bytes that an object value writes itself into (scene save) and reads
// itself back from (scene load). Writes append; reads go forward from the start.
// Integers are 4 bytes, least significant byte first.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "zolt/core/RefObject.h"

namespace zolt {

class ByteBlock : public RefObject {
public:
    ByteBlock() = default;
    // A block to read these bytes from.
    explicit ByteBlock(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    // Bytes not read yet.
    std::size_t remaining() const { return bytes_.size() - readAt_; }

    void writeI4(std::int32_t value);
    void writeI1(const void* data, std::size_t count);

    // Reads one integer; false (nothing read) when fewer than 4 bytes remain.
    bool readI4(std::int32_t& value);
    // Reads up to count bytes and answers how many it read (fewer at the end).
    std::size_t readI1(void* data, std::size_t count);

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t readAt_ = 0;
};

} // namespace zolt
