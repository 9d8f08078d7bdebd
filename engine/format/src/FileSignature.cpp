/*
 * Each function moves eight bytes through the reader or writer. readSignature stops at the first
 * mismatch, so a wrong magic leaves the version unread.
 */
#include "FileSignature.h"

#include <cstring>

namespace pvx::format {

void writeSignature(ByteWriter& writer, const FileSignature& signature)
{
    writer.bytes(signature.magic, 4);
    writer.u32(signature.version);
}

bool readSignature(ByteReader& reader, const FileSignature& signature)
{
    const uint8_t* magic = nullptr;
    uint32_t version = 0;
    return reader.bytes(magic, 4) && std::memcmp(magic, signature.magic, 4) == 0 && reader.u32(version) &&
           version == signature.version;
}

} // namespace pvx::format
