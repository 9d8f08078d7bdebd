#pragma once

#include <cstdint>
#include <vector>

namespace pvx::format {

// The inputs whose values carry over from one engine binary to the next: each key is a
// graph state uid, an archive uid and a type. Laid out as "PXCM", a u32 count, then
// count keys of three u32, so that a reader needs only the start address.
struct CacheKey
{
    uint32_t stateUid = 0;
    uint32_t initialUid = 0;
    uint32_t type = 0;

    bool operator<(const CacheKey& other) const;
    bool operator==(const CacheKey& other) const;
};

std::vector<uint8_t> writeCacheMapping(const std::vector<CacheKey>& keys);
// Reads a mapping made by writeCacheMapping from its start address; false for a bad magic.
bool readCacheMapping(const void* start, std::vector<CacheKey>& keys);

} // namespace pvx::format
