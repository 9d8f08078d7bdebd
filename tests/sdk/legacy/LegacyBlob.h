#pragma once
// A test-only writer of the blobs the older release stored in a material item's
// "Vdl.InternalData" channel, for the upgrade tests: the record, its archive bytes, the
// block as the host's stream hands it to the value's stream read (the archive length
// as a 4-byte integer, then the archive), and a way to put such a block into a saved
// scene file.
//
// Archive layout, field after field, no padding; numbers are 4 bytes, least
// significant byte first; a string is its length then its bytes; a map is its count
// then each key (a string) and value:
//   numberB, numberA, pvxarPath, outputs (value: firstItem, secondItem identities),
//   imageInputs (value: the source text), valueInputs (value: a number), item identity.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace legacyblob {

struct Output {
    std::string firstItem;  // identity of the output's item; empty: no item
    std::string secondItem;
};

// The record; maps are written in the order given, so repeated keys can be written.
struct Record {
    std::uint32_t numberA = 0;
    std::uint32_t numberB = 0;
    std::string pvxarPath;
    std::vector<std::pair<std::string, Output>> outputs;
    std::vector<std::pair<std::string, std::string>> imageInputs;
    std::vector<std::pair<std::string, std::uint32_t>> valueInputs;
    std::string item;
};

using Bytes = std::vector<std::uint8_t>;

// The archive bytes of a record.
Bytes archive(const Record& record);
// The block: the announced length, then the archive. `announced` overrides the length
// (to write a block that announces more bytes than it holds).
Bytes block(const Bytes& archive);
Bytes block(const Bytes& archive, std::uint32_t announced);

// Sets the stored block of an item's object channel in a saved scene file (written
// back through a temporary file); false with the reason when the file cannot be read
// or written, or has no such item or channel.
bool putObjectBlock(const std::string& scenePath, const std::string& identity, const std::string& channel,
    const Bytes& block, std::string& reason);

} // namespace legacyblob
