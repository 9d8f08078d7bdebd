#pragma once

// A per-output format override: pixel format, mipmaps, derived-output parameters and, per
// component, which output and component it is taken from with which levels.

#include <cstdint>

namespace Parvora
{

class OutputFormat
{
public:
    struct Component
    {
        // 0xFFFFFFFF: this output itself; 0: none; otherwise the uid of an output of the same graph.
        std::uint32_t outputUid;
        int componentIndex;
        float levelMin;
        float levelMax;
    };

    // Every field at the framework's default: format and mipmaps from the description, no
    // derived output, component i taken from component i of this output with levels 0 to 1.
    OutputFormat();

    // Pixel format code; -1: the description's format.
    int format;
    // Mipmap count; -1: the description's.
    int mipmaps;
    int derivedParam1;
    int derivedParam2;
    int derivedParam3;
    Component perComponent[4];
};

// Compares all 21 fields in order: ints and uids as integers, levels as floats.
bool operator==(const OutputFormat& a, const OutputFormat& b);
bool operator!=(const OutputFormat& a, const OutputFormat& b);

} // namespace Parvora
