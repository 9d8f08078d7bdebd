/*
 * Classifies input type codes and moves input values between their binary form and a four-float
 * vector. Numeric types store a fixed array of raw 32-bit words, read as floats for codes 0 to 3
 * and as signed integers otherwise. Strings store 32-bit code points, and image inputs store
 * nothing here.
 */
#include "pvx/format/InputValue.h"

#include <cstring>

namespace pvx::format {

bool isValidInputType(uint32_t type) { return type <= 10 && type != 7; }

bool isNumericType(uint32_t type) { return isValidInputType(type) && type != 5 && type != 6; }

bool isFloatType(uint32_t type) { return type <= 3; }

uint32_t componentCount(uint32_t type)
{
    switch (type)
    {
    case 0: case 4: return 1;
    case 1: case 8: return 2;
    case 2: case 9: return 3;
    case 3: case 10: return 4;
    default: return 0;
    }
}

void writeInputValue(ByteWriter& writer, uint32_t type, const InputValue& value)
{
    if (isNumericType(type))
    {
        // Every raw word is written whatever the type's component count, so every numeric type
        // takes the same number of bytes.
        for (uint32_t word : value.raw)
            writer.u32(word);
    }
    else if (type == uint32_t(InputType::String))
    {
        writer.u32(uint32_t(value.text.size()));
        for (uint32_t codePoint : value.text)
            writer.u32(codePoint);
    }
}

bool readInputValue(ByteReader& reader, uint32_t type, InputValue& value)
{
    value = InputValue{};
    if (isNumericType(type))
    {
        for (uint32_t& word : value.raw)
            reader.u32(word);
    }
    else if (type == uint32_t(InputType::String))
    {
        uint32_t size = 0;
        // Each code point takes four bytes, so a count the data cannot hold is refused before the
        // resize.
        if (reader.count(size, 4))
        {
            value.text.resize(size);
            for (uint32_t& codePoint : value.text)
                reader.u32(codePoint);
        }
    }
    return reader.ok();
}

std::array<float, 4> valueAsFloat4(uint32_t type, const InputValue& value)
{
    float c[4] = {0, 0, 0, 1};
    uint32_t count = componentCount(type);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (isFloatType(type))
            std::memcpy(&c[i], &value.raw[i], 4);
        else
            c[i] = float(int32_t(value.raw[i]));
    }
    if (type == uint32_t(InputType::String))
    {
        // This is FNV-1a over the code points. Only the remainder modulo 1000 is kept, as a single
        // component.
        uint32_t hash = 2166136261u;
        for (uint32_t codePoint : value.text)
            hash = (hash ^ codePoint) * 16777619u;
        c[0] = float(hash % 1000u);
        count = 1;
    }
    // Example: an Integer2 with raw words 3 and 0xFFFFFFFE gives {3, -2, 0, 1}. A single component
    // is copied into red, green and blue.
    if (count == 1)
        c[1] = c[2] = c[0];
    if (count < 4)
        c[3] = 1.0f;
    return {c[0], c[1], c[2], c[3]};
}

} // namespace pvx::format
