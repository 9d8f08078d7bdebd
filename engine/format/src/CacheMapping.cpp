/*
 * Writes and reads a list of cache keys. Each key is a state uid, an archive uid and a type, and
 * the layout is four magic bytes, a u32 count, then twelve bytes per key. CacheKey orders keys
 * lexicographically: by stateUid first, then initialUid, then type.
 */
#include "pvx/format/CacheMapping.h"

#include "pvx/format/ByteReader.h"
#include "pvx/format/ByteWriter.h"

#include <cstring>
#include <tuple>

namespace pvx::format {

namespace {
constexpr uint8_t kMagic[4] = {'P', 'X', 'C', 'M'};
}

bool CacheKey::operator<(const CacheKey& other) const
{
    return std::tie(stateUid, initialUid, type) < std::tie(other.stateUid, other.initialUid, other.type);
}

bool CacheKey::operator==(const CacheKey& other) const
{
    return stateUid == other.stateUid && initialUid == other.initialUid && type == other.type;
}

std::vector<uint8_t> writeCacheMapping(const std::vector<CacheKey>& keys)
{
    ByteWriter writer;
    writer.bytes(kMagic, 4);
    writer.u32(uint32_t(keys.size()));
    for (const CacheKey& key : keys)
    {
        writer.u32(key.stateUid);
        writer.u32(key.initialUid);
        writer.u32(key.type);
    }
    return writer.take();
}

bool readCacheMapping(const void* start, std::vector<CacheKey>& keys)
{
    keys.clear();
    if (!start || std::memcmp(start, kMagic, 4) != 0)
        return false;
    uint32_t count = 0;
    // The data carries no total size; the count in the header alone sets how many bytes the key
    // reader may cover.
    ByteReader header(static_cast<const uint8_t*>(start) + 4, 4);
    header.u32(count);
    ByteReader reader(static_cast<const uint8_t*>(start) + 8, size_t(count) * 12);
    keys.resize(count);
    for (CacheKey& key : keys)
    {
        reader.u32(key.stateUid);
        reader.u32(key.initialUid);
        reader.u32(key.type);
    }
    return reader.ok();
}

} // namespace pvx::format
