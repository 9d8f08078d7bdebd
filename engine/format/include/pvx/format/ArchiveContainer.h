#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pvx::format {

// The .pvxar container: the magic "PVXA", a u32 version, then entries
// {u32 kind, u64 size, size bytes} up to the end of the file. One entry of each
// kind: the description XML (without terminator) and the assembly.
constexpr uint8_t kArchiveMagic[4] = {'P', 'V', 'X', 'A'};
constexpr uint32_t kArchiveVersion = 1;

enum class EntryKind : uint32_t
{
    DescriptionXml = 1,
    Assembly = 2
};

enum class ArchiveError
{
    None,
    Malformed,   // magic, version, truncated entry, size past the end, unknown or repeated kind
    MissingPart  // no XML entry, an empty XML, or no assembly entry
};

struct ArchiveParts
{
    std::string xml;
    std::vector<uint8_t> assembly;
    uint32_t xmlEntryIndex = 0;
    uint32_t assemblyEntryIndex = 0;
};

// Splits an archive into its parts; checks every size against what remains.
ArchiveError readArchive(const void* data, size_t size, ArchiveParts& parts);

// Writes the header and the given entries in order (tests write broken archives with it).
class ArchiveWriter
{
public:
    ArchiveWriter();
    void entry(uint32_t kind, const void* data, size_t size);
    std::vector<uint8_t> take() { return std::move(mBytes); }

private:
    std::vector<uint8_t> mBytes;
};

std::vector<uint8_t> writeArchive(const std::string& xml, const std::vector<uint8_t>& assembly);

} // namespace pvx::format
