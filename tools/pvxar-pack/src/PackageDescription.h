#pragma once

#include "pvx/format/InputValue.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pvx::pack {

// What pvxar-pack needs of a "pvxdescription" document: every input and output with its
// uid, type or format, identifier, default and the outputs each input alters.
struct DescInput
{
    uint32_t uid = 0;
    uint32_t type = 0;
    std::string identifier;
    format::InputValue defaultValue;
    std::vector<uint32_t> alteredOutputs;
    int graph = -1; // -1: a global input
    int line = 0;   // where the description defines it
};

struct DescOutput
{
    uint32_t uid = 0;
    std::string identifier;
    int32_t format = 0;
    uint32_t mipmaps = 0;
    int graph = 0;
    int line = 0; // where the description defines it
};

struct PackageDescription
{
    std::string fileName; // the file it was read from, for messages
    uint32_t asmUid = 0;
    size_t graphCount = 0;
    std::vector<DescInput> inputs; // global inputs first, then each graph's in order
    std::vector<DescOutput> outputs;

    // The graph's own input of that identifier, else a global one; null when none.
    const DescInput* findInput(int graph, const std::string& identifier) const;
    const DescOutput* findOutput(uint32_t uid) const;

    // "FILE:LINE" of a line of the description.
    std::string where(int line) const { return fileName + ":" + std::to_string(line); }
};

// Reads and checks a description; throws PackError naming `fileName` and the line.
PackageDescription readDescription(const std::string& xml, const std::string& fileName);

} // namespace pvx::pack
