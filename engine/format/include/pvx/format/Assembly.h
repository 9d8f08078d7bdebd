#pragma once

#include "pvx/format/InputValue.h"
#include "pvx/format/Recipe.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pvx::format {

// The compiled part of an archive: every input and output of every graph of the package,
// with the uids of the description XML. Output recipes refer to inputs by uid.
struct AssemblyInput
{
    uint32_t uid = 0;
    uint32_t type = 0;
    std::string identifier;
    InputValue defaultValue;
};

struct AssemblyOutput
{
    uint32_t uid = 0;
    int32_t format = 0;
    uint32_t mipmaps = 0;
    std::string identifier;
    Recipe recipe;
    // The "$outputsize" input of the output's graph, which sets the texture size.
    bool hasSizeInput = false;
    uint32_t sizeInput = 0;
};

struct Assembly
{
    uint32_t asmUid = 0;
    std::vector<AssemblyInput> inputs;
    std::vector<AssemblyOutput> outputs;

    const AssemblyInput* findInput(uint32_t uid) const;
};

std::vector<uint8_t> writeAssembly(const Assembly& assembly);
// Checks magic and version, input types, supported formats, uids unique across inputs and
// outputs, that every recipe parameter names an input of a fitting type and that a size
// input is a two-integer input.
bool readAssembly(const void* data, size_t size, Assembly& assembly);

} // namespace pvx::format
