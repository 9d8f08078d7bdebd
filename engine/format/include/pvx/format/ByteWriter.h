#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pvx::format {

// Appends little-endian values to a byte vector.
class ByteWriter
{
public:
    void u8(uint8_t value) { mBytes.push_back(value); }
    void u32(uint32_t value);
    void i32(int32_t value) { u32(uint32_t(value)); }
    void u64(uint64_t value);
    void f32(float value);
    // A u32 length followed by the bytes.
    void string(const std::string& value);
    void bytes(const void* data, size_t size);

    const std::vector<uint8_t>& data() const { return mBytes; }
    std::vector<uint8_t> take() { return std::move(mBytes); }

private:
    std::vector<uint8_t> mBytes;
};

} // namespace pvx::format
