#pragma once

#include <cstdint>

namespace Parvora
{

// Options applied to every output when a package is opened.
class OutputOptions
{
public:
    OutputOptions();

    // Bit c set allows pixel-format class c (classes 0 to 10); default: every class.
    std::uint32_t mAllowedFormats;

    // 0 keeps each output's mipmap count, 2 sets it to 1, any other value sets it to 0.
    std::int32_t mMipmapMode;
};

} // namespace Parvora
