/*
 * Splits an archive into its description XML and its assembly bytes, and builds such an archive.
 * The layout is four magic bytes and a u32 version, then entries running to the end of the data,
 * each a u32 kind, a u64 size and that many bytes. readArchive accepts exactly one entry of each
 * kind, in either order, and records the entry index of each. ArchiveWriter's constructor writes
 * the header and each entry call appends one entry, so writeArchive stores the XML as entry 0 and
 * the assembly as entry 1.
 */
#include "pvx/format/ArchiveContainer.h"

#include "pvx/format/ByteReader.h"
#include "pvx/format/ByteWriter.h"

#include <cstring>

namespace pvx::format {

ArchiveError readArchive(const void* data, size_t size, ArchiveParts& parts)
{
    ByteReader reader(data, size);
    const uint8_t* magic = nullptr;
    uint32_t version = 0;
    if (!reader.bytes(magic, 4) || std::memcmp(magic, kArchiveMagic, 4) != 0 || !reader.u32(version) ||
        version != kArchiveVersion)
        return ArchiveError::Malformed;

    bool haveXml = false, haveAssembly = false;
    for (uint32_t index = 0; !reader.atEnd(); ++index)
    {
        uint32_t kind = 0;
        uint64_t entrySize = 0;
        const uint8_t* bytes = nullptr;
        // The size is compared against the remaining bytes before the cast to size_t, so a huge
        // u64 cannot be cut down to a size that happens to fit.
        if (!reader.u32(kind) || !reader.u64(entrySize) || entrySize > reader.remaining() ||
            !reader.bytes(bytes, size_t(entrySize)))
            return ArchiveError::Malformed;
        if (kind == uint32_t(EntryKind::DescriptionXml) && !haveXml)
        {
            // The XML travels as a zero-terminated text: a NUL inside would cut it.
            if (std::memchr(bytes, 0, size_t(entrySize)) != nullptr)
                return ArchiveError::Malformed;
            parts.xml.assign(reinterpret_cast<const char*>(bytes), size_t(entrySize));
            parts.xmlEntryIndex = index;
            haveXml = true;
        }
        else if (kind == uint32_t(EntryKind::Assembly) && !haveAssembly)
        {
            parts.assembly.assign(bytes, bytes + entrySize);
            parts.assemblyEntryIndex = index;
            haveAssembly = true;
        }
        else
            return ArchiveError::Malformed;
    }
    // An empty XML entry counts as missing; an empty assembly entry does not.
    if (!haveXml || parts.xml.empty() || !haveAssembly)
        return ArchiveError::MissingPart;
    return ArchiveError::None;
}

ArchiveWriter::ArchiveWriter()
{
    ByteWriter writer;
    writer.bytes(kArchiveMagic, 4);
    writer.u32(kArchiveVersion);
    mBytes = writer.take();
}

void ArchiveWriter::entry(uint32_t kind, const void* data, size_t size)
{
    ByteWriter writer;
    writer.u32(kind);
    writer.u64(size);
    writer.bytes(data, size);
    mBytes.insert(mBytes.end(), writer.data().begin(), writer.data().end());
}

std::vector<uint8_t> writeArchive(const std::string& xml, const std::vector<uint8_t>& assembly)
{
    ArchiveWriter writer;
    writer.entry(uint32_t(EntryKind::DescriptionXml), xml.data(), xml.size());
    writer.entry(uint32_t(EntryKind::Assembly), assembly.data(), assembly.size());
    return writer.take();
}

} // namespace pvx::format
