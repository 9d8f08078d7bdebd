#pragma once

#include "pvx/format/ByteReader.h"
#include "pvx/format/ByteWriter.h"

#include <array>
#include <cstdint>
#include <vector>

namespace pvx::format {

// Input type codes as the engine interface numbers them.
enum class InputType : uint32_t
{
    Float = 0,
    Float2 = 1,
    Float3 = 2,
    Float4 = 3,
    Integer = 4,
    Image = 5,
    String = 6,
    Integer2 = 8,
    Integer3 = 9,
    Integer4 = 10
};

bool isValidInputType(uint32_t type);
bool isNumericType(uint32_t type);
bool isFloatType(uint32_t type);
// Components of a numeric type (0 for image and string).
uint32_t componentCount(uint32_t type);

// The value of one input: raw 4-byte components for numeric types, 32-bit code points
// (without terminator) for strings; images have no stored value.
struct InputValue
{
    std::array<uint32_t, 4> raw{};
    std::vector<uint32_t> text;

    bool operator==(const InputValue& other) const { return raw == other.raw && text == other.text; }
};

void writeInputValue(ByteWriter& writer, uint32_t type, const InputValue& value);
bool readInputValue(ByteReader& reader, uint32_t type, InputValue& value);

// The value's components as floats (integers converted), with the missing ones filled:
// one component is repeated into x, y, z; w is 1 unless the type has four components.
// A string gives its hash modulo 1000 as one component.
std::array<float, 4> valueAsFloat4(uint32_t type, const InputValue& value);

} // namespace pvx::format
