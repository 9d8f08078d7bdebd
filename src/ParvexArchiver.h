#pragma once
// The reader of the archive in which the older release stored a material item's record:
// fields one after the other with nothing between them; numbers are 4 bytes, least
// significant byte first; a string is its length then its bytes; a map is its count
// then each key (a string) and its value. Records read themselves through an
// `archive(ArRead&)` member.
//
// The archive comes from a scene file, so no length or count is trusted: a read that
// asks for more than remains reads nothing and ends the archive, after which every read
// yields nothing (a number keeps its value, a string or map comes out empty).

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Archiver {

// Owns the bytes being read and the read position.
class ReaderPolicy {
public:
    // Replaces what is read with a copy of the bytes, read from their start.
    void readFrom(const std::vector<std::uint8_t>& bytes)
    {
        mBytes = bytes;
        mAt = 0;
        mEnded = false;
    }
    // Copies count bytes into destination; false, copying nothing and ending the
    // archive, when fewer remain.
    bool archiveData(void* destination, std::size_t count);
    std::size_t remaining() const { return mBytes.size() - mAt; }
    // Ends the archive: every later read yields nothing.
    void finish()
    {
        mAt = mBytes.size();
        mEnded = true;
    }
    // True once a read asked for more than remained.
    bool ended() const { return mEnded; }

private:
    std::vector<std::uint8_t> mBytes;
    std::size_t mAt = 0;
    bool mEnded = false;
};

class ArRead {
public:
    void readFrom(const std::vector<std::uint8_t>& bytes) { mPolicy.readFrom(bytes); }

    ArRead& operator&(std::uint32_t& number);
    ArRead& operator&(std::string& text);

    // A map: emptied, then its count of entries, each a key and a record; a key met
    // again replaces the earlier entry.
    template <class Record>
    ArRead& operator&(std::unordered_map<std::string, Record>& map)
    {
        map.clear();
        std::uint32_t count = 0;
        *this & count;
        // Every entry takes at least its key's length, so a count larger than what
        // remains stops when the archive ends.
        for (std::uint32_t i = 0; i < count && !mPolicy.ended(); ++i) {
            std::string key;
            Record record;
            *this & key;
            *this & record;
            // An entry cut off by the archive's end is not kept.
            if (!mPolicy.ended())
                map[key] = record;
        }
        return *this;
    }

    // Any other record reads itself.
    template <class Record>
    ArRead& operator&(Record& record)
    {
        record.archive(*this);
        return *this;
    }

private:
    ReaderPolicy mPolicy;
};

} // namespace Archiver
