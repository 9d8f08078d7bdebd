// The legacy value "Vdl.DataSrv": the older release's record read from the blobs it
// stored (well-formed, truncated, announcing more than they hold, with huge counts and
// repeated keys), and the bytes written back unchanged.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ParvexData.h"
#include "legacy/LegacyBlob.h"
#include "zolt/core/ByteBlock.h"

namespace {

using legacyblob::Bytes;

// Appends value as four bytes, least significant first, so 5 gives 05 00 00 00.
void appendNumber(Bytes& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Every field is set. The second output's two strings are empty, and the seed value uses all four
// bytes.
legacyblob::Record fullRecord()
{
    legacyblob::Record r;
    r.numberB = 3;
    r.numberA = 701;
    r.pvxarPath = "/materials/bricks.pvxar";
    r.outputs = {{"basecolor", {"ParvexOutput001", "ImageMap001"}}, {"normal", {"", ""}}};
    r.imageInputs = {{"stencil", "Clip001"}};
    r.valueInputs = {{"cells", 12}, {"$randomseed", 0xA0B0C0D0u}};
    r.item = "Parvex001";
    return r;
}

// Reads a block through the value's stream read, as the host does on scene load.
void readInto(ParvexData& value, const Bytes& block)
{
    // Every row expects ZT_OK, the cut and oversized blocks included.
    zolt::Ref<zolt::ByteBlock> stream = zolt::makeRef<zolt::ByteBlock>(block);
    EXPECT_EQ(value.io_Read(stream.get()), ZT_OK);
}

// Outputs keep only each entry's firstItem identity, since that is all expectRecord compares for
// them.
struct Expected {
    std::uint32_t numberB;
    std::uint32_t numberA;
    std::string path;
    std::vector<std::pair<std::string, std::string>> outputs; // identifier, firstItem identity
    std::vector<std::pair<std::string, std::string>> imageInputs;
    std::vector<std::pair<std::string, std::uint32_t>> valueInputs;
    std::string item;
};

// Map sizes are compared before the wanted keys are looked up, so an extra key fails the size
// check. An item read back carries only its identity, with test() false, and no value input has a
// tweak.
void expectRecord(const ParvexData::_Data& data, const Expected& want)
{
    EXPECT_EQ(data.numberB, want.numberB);
    EXPECT_EQ(data.numberA, want.numberA);
    EXPECT_EQ(data.pvxarPath, want.path);
    EXPECT_EQ(data.outputs.size(), want.outputs.size());
    for (const auto& [key, first] : want.outputs) {
        auto found = data.outputs.find(key);
        ASSERT_NE(found, data.outputs.end()) << key;
        EXPECT_EQ(found->second.firstItem.identity, first) << key;
        EXPECT_FALSE(found->second.firstItem.test()) << "an archived item is not looked up";
    }
    EXPECT_EQ(data.imageInputs.size(), want.imageInputs.size());
    for (const auto& [key, text] : want.imageInputs) {
        auto found = data.imageInputs.find(key);
        ASSERT_NE(found, data.imageInputs.end()) << key;
        EXPECT_EQ(found->second.source.text, text);
    }
    EXPECT_EQ(data.valueInputs.size(), want.valueInputs.size());
    for (const auto& [key, number] : want.valueInputs) {
        auto found = data.valueInputs.find(key);
        ASSERT_NE(found, data.valueInputs.end()) << key;
        EXPECT_EQ(found->second.value, number);
        EXPECT_EQ(found->second.tweak, nullptr);
    }
    EXPECT_EQ(data.item.identity, want.item);
}

} // namespace

TEST(LegacyData, ReadsEachBlobIntoItsRecord)
{
    legacyblob::Record small;
    small.numberB = 8;
    small.numberA = 7;
    // A record that holds only the two numbers archives to exactly 28 bytes.
    const Bytes twentyEight = legacyblob::archive(small);
    ASSERT_EQ(twentyEight.size(), 28u);

    const Bytes full = legacyblob::archive(fullRecord());
    const Expected fullWant{3, 701, "/materials/bricks.pvxar",
        {{"basecolor", "ParvexOutput001"}, {"normal", ""}}, {{"stencil", "Clip001"}},
        {{"cells", 12}, {"$randomseed", 0xA0B0C0D0u}}, "Parvex001"};

    legacyblob::Record repeated;
    // Outputs and value inputs each repeat a key; the map keeps the later entry.
    repeated.outputs = {{"base", {"First001", ""}}, {"base", {"Second002", ""}}};
    repeated.valueInputs = {{"v", 1}, {"v", 2}};

    // The path's length says 5, but the archive ends after "/m": nothing after the two
    // numbers is read.
    Bytes cutInString = {1, 0, 0, 0, 2, 0, 0, 0};
    appendNumber(cutInString, 5);
    cutInString.insert(cutInString.end(), {'/', 'm'});

    // A path, then an outputs map whose second entry is cut off.
    legacyblob::Record twoOutputs;
    twoOutputs.pvxarPath = "/p.pvxar";
    twoOutputs.outputs = {{"a", {"A001", ""}}, {"b", {"B002", ""}}};
    // After the cut, only entry "a" of the map stays whole, and the path before it is still read.
    Bytes cutInMap = legacyblob::archive(twoOutputs);
    cutInMap.resize(cutInMap.size() - 4 - 4 - 4 - 1 - 4); // item, imageInputs, valueInputs, part of B002

    // Counts and lengths far beyond the archive.
    Bytes hugeCount = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // A count of 0xFFFFFFFF follows, with 64 zero bytes after it. The row expects exactly one
    // output, with an empty key and identity.
    appendNumber(hugeCount, 0xFFFFFFFFu);
    hugeCount.resize(hugeCount.size() + 64, 0);
    Bytes hugeLength = {0, 0, 0, 0, 0, 0, 0, 0};
    // A length of 0xFFFFFFF0 with only three bytes behind it; every field stays at its default.
    appendNumber(hugeLength, 0xFFFFFFF0u);
    hugeLength.insert(hugeLength.end(), {'a', 'b', 'c'});

    Bytes trailing = full;
    trailing.insert(trailing.end(), {0xDE, 0xAD, 0xBE, 0xEF});

    struct Row {
        const char* name;
        Bytes block;
        Expected want;
    };
    // block(bytes) wraps an archive, and a second argument sets the length it announces. Length 0
    // stores nothing, while 1 << 30 still yields the full record. Blocks of zero or two bytes
    // leave every field at its default.
    const Row rows[] = {
        {"the 28-byte archive", legacyblob::block(twentyEight), {8, 7, "", {}, {}, {}, ""}},
        {"every field", legacyblob::block(full), fullWant},
        {"trailing bytes ignored", legacyblob::block(trailing), fullWant},
        {"repeated keys keep the last value", legacyblob::block(legacyblob::archive(repeated)),
            {0, 0, "", {{"base", "Second002"}}, {}, {{"v", 2}}, ""}},
        {"length 0 stores nothing", legacyblob::block(full, 0), {0, 0, "", {}, {}, {}, ""}},
        {"no bytes at all", Bytes{}, {0, 0, "", {}, {}, {}, ""}},
        {"fewer than four bytes", Bytes{9, 0}, {0, 0, "", {}, {}, {}, ""}},
        {"announces more than it holds", legacyblob::block(full, 1u << 30), fullWant},
        {"string cut off", legacyblob::block(cutInString), {1, 2, "", {}, {}, {}, ""}},
        {"map entry cut off", legacyblob::block(cutInMap), {0, 0, "/p.pvxar", {{"a", "A001"}}, {}, {}, ""}},
        {"huge count", legacyblob::block(hugeCount),
            {0, 0, "", {{"", ""}}, {}, {}, ""}},
        {"huge length", legacyblob::block(hugeLength), {0, 0, "", {}, {}, {}, ""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh value per row, so nothing read before carries over.
        ParvexData value;
        readInto(value, row.block);
        expectRecord(value.data, row.want);
    }
}

TEST(LegacyData, WritesBackTheBytesItRead)
{
    // The written bytes must equal the whole block that was read, not just the archive inside it.
    const Bytes block = legacyblob::block(legacyblob::archive(fullRecord()));
    ParvexData value;
    readInto(value, block);

    zolt::Ref<zolt::ByteBlock> out = zolt::makeRef<zolt::ByteBlock>();
    EXPECT_EQ(value.io_Write(out.get()), ZT_OK);
    EXPECT_EQ(out->bytes(), block);

    // A value never read writes nothing, as a scene of this release stores it.
    ParvexData fresh;
    zolt::Ref<zolt::ByteBlock> empty = zolt::makeRef<zolt::ByteBlock>();
    EXPECT_EQ(fresh.io_Write(empty.get()), ZT_OK);
    EXPECT_TRUE(empty->bytes().empty());
}
