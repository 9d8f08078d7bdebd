#pragma once

// What a renderer may use of the machine: a memory budget and a number of cores.

#include <cstdint>

namespace Parvora
{

class RenderOptions
{
public:
    // 512 MiB and 32 cores.
    RenderOptions();

    // Bytes.
    std::uint64_t mMemoryBudget;
    std::uint64_t mCoresCount;
};

} // namespace Parvora
