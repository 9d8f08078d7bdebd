#pragma once

#include "pvx/format/ByteReader.h"
#include "pvx/format/ByteWriter.h"

#include <cstdint>

namespace pvx::format {

// The start of the assembly and engine binary formats: four magic bytes and a u32 version.
struct FileSignature
{
    uint8_t magic[4];
    uint32_t version;
};

void writeSignature(ByteWriter& writer, const FileSignature& signature);
// False unless the data starts with exactly this magic and version.
bool readSignature(ByteReader& reader, const FileSignature& signature);

} // namespace pvx::format
