#pragma once

#include "pvx/format/InputValue.h"
#include "pvx/format/Recipe.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pvx::format {

// What the linker makes and an engine handle runs. Recipe parameters refer to inputs by
// their index in `inputs`; outputs take each component from a recipe of `recipes`.
struct BinaryInput
{
    uint32_t uid = 0;        // translated uid
    uint32_t initialUid = 0; // uid in the archive
    uint32_t stateUid = 0;
    uint32_t type = 0;
    std::string identifier;
    InputValue defaultValue;
};

struct ComponentSource
{
    int32_t recipe = -1; // -1: the component is 0 before levels
    uint32_t component = 0;
    float levelMin = 0.0f;
    float levelMax = 1.0f;
};

struct BinaryOutput
{
    uint32_t uid = 0;
    uint32_t initialUid = 0;
    uint32_t stateUid = 0;
    int32_t format = 0;
    uint32_t mipmaps = 0;
    std::array<int32_t, 3> derivedParams{0, -1, -1};
    int32_t sizeInput = -1; // index of the graph state's "$outputsize" input, or -1
    std::array<ComponentSource, 4> components;
};

struct EngineBinary
{
    uint32_t engineId = 0;
    std::vector<BinaryInput> inputs;
    std::vector<Recipe> recipes;
    std::vector<BinaryOutput> outputs;
};

std::vector<uint8_t> writeEngineBinary(const EngineBinary& binary);
// Checks every index and type reference, so that a handle can trust what it reads.
bool readEngineBinary(const void* data, size_t size, EngineBinary& binary);

} // namespace pvx::format
