#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pvx::format {

// Reads little-endian values from a byte range. Every read is checked against what
// remains; the first failed read makes the reader fail for good and yields zeros.
class ByteReader
{
public:
    ByteReader(const void* data, size_t size);

    bool u8(uint8_t& value);
    bool u32(uint32_t& value);
    bool i32(int32_t& value);
    bool u64(uint64_t& value);
    bool f32(float& value);
    // A u32 length followed by that many bytes.
    bool string(std::string& value);
    // Points at the next size bytes and skips them.
    bool bytes(const uint8_t*& data, size_t size);
    // A count that must not claim more items of itemSize bytes than remain.
    bool count(uint32_t& value, size_t itemSize);

    bool ok() const { return mOk; }
    size_t remaining() const { return mSize - mPos; }
    bool atEnd() const { return mOk && mPos == mSize; }

private:
    bool take(void* out, size_t size);

    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
    bool mOk = true;
};

} // namespace pvx::format
