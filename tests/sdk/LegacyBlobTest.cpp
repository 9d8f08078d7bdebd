// The test-only writer of older-release blobs: byte layout, and a block put into a
// saved scene reaches the value's stream read unchanged.

#include "HostFixture.h"

#include <cstdio>

#include "legacy/LegacyBlob.h"
#include "zolt/core/SceneFile.h"

namespace {

using legacyblob::Bytes;

// A value that keeps whatever its stream read was given.
struct RawValue : zolt::RefObject {
    // Holds every byte left in the block when the type's read is called.
    Bytes bytes;
};

// A value type built only so the test can see what its read receives. copy reports failure, and
// write reports success without writing anything.
class RawType : public zolt::ObjectValueType {
public:
    zolt::Ref<zolt::RefObject> make() override { return zolt::makeRef<RawValue>(); }
    bool copy(zolt::RefObject&, zolt::RefObject&) override { return false; }
    bool write(zolt::RefObject&, zolt::ByteBlock&) override { return true; }
    // Resizes to block.remaining() before reading, so the value ends up holding exactly the rest
    // of the block.
    bool read(zolt::RefObject& value, zolt::ByteBlock& block) override
    {
        Bytes& b = static_cast<RawValue&>(value).bytes;
        b.resize(block.remaining());
        block.readI1(b.data(), b.size());
        return true;
    }
};

} // namespace

TEST(LegacyBlob, ArchiveLayout)
{
    legacyblob::Record empty;
    empty.numberB = 8;
    empty.numberA = 7;
    // Two numbers, then five empty fields (path, three maps, item identity).
    Bytes expected = {8, 0, 0, 0, 7, 0, 0, 0};
    expected.resize(28, 0);
    EXPECT_EQ(legacyblob::archive(empty), expected);

    legacyblob::Record r;
    r.pvxarPath = "/m.pvxar";
    r.outputs = {{"base", {"Out001", ""}}, {"base", {"", "B002"}}};
    r.imageInputs = {{"img", "clip"}};
    r.valueInputs = {{"v", 0x01020304}};
    r.item = "P001";
    const Bytes a = legacyblob::archive(r);
    // Strings are a four-byte length followed by their bytes, and an empty string is just a zero
    // length. The key "base" is stored twice, so outputs are written as a sequence. 0x01020304
    // becomes 4,3,2,1.
    const Bytes want = {
        0, 0, 0, 0, 0, 0, 0, 0,                         // numberB, numberA
        8, 0, 0, 0, '/', 'm', '.', 'p', 'v', 'x', 'a', 'r', // path
        2, 0, 0, 0,                                     // two outputs, the same key twice
        4, 0, 0, 0, 'b', 'a', 's', 'e', 6, 0, 0, 0, 'O', 'u', 't', '0', '0', '1', 0, 0, 0, 0,
        4, 0, 0, 0, 'b', 'a', 's', 'e', 0, 0, 0, 0, 4, 0, 0, 0, 'B', '0', '0', '2',
        1, 0, 0, 0, 3, 0, 0, 0, 'i', 'm', 'g', 4, 0, 0, 0, 'c', 'l', 'i', 'p',
        1, 0, 0, 0, 1, 0, 0, 0, 'v', 4, 3, 2, 1,
        4, 0, 0, 0, 'P', '0', '0', '1'};
    EXPECT_EQ(a, want);

    Bytes b = legacyblob::block(a);
    ASSERT_EQ(b.size(), a.size() + 4);
    // The cast to one byte matches the header only because the archive is shorter than 256 bytes.
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 4), (Bytes{static_cast<std::uint8_t>(a.size()), 0, 0, 0}));
    EXPECT_EQ(Bytes(b.begin() + 4, b.end()), a);
    // The second argument sets the header value, so an empty payload can carry the length 100.
    EXPECT_EQ(legacyblob::block({}, 100), (Bytes{100, 0, 0, 0}));
}

class LegacyBlobScene : public HostFixture {
};

TEST_F(LegacyBlobScene, PutBlockReachesTheStreamRead)
{
    // Sets up an item type with an object channel stored as "+test.Raw", so that loading the saved
    // scene passes the channel's block to RawType::read.
    host->valueTypes().define("test.Raw", zolt::makeRef<RawType>());
    const int type = host->itemTypes().define("rawThing", "advancedMaterial");
    zolt::ChannelDef data;
    data.name = "Vdl.InternalData";
    data.type = zolt::ChannelType::Object;
    data.valueType = data.storage = "+test.Raw";
    host->itemTypes().type(type)->addChannel(data);
    ASSERT_TRUE(scene->newItem(type));

    const std::string path = ::testing::TempDir() + "legacy-blob.zscene";
    std::string reason;
    ASSERT_TRUE(zolt::SceneFile::save(*scene, path, reason)) << reason;
    legacyblob::Record r;
    r.pvxarPath = "/old/place.pvxar";
    const Bytes blob = legacyblob::block(legacyblob::archive(r));
    ASSERT_TRUE(legacyblob::putObjectBlock(path, "rawThing001", "Vdl.InternalData", blob, reason)) << reason;
    // On failure, putObjectBlock names the missing item or channel in reason.
    EXPECT_FALSE(legacyblob::putObjectBlock(path, "rawThing002", "Vdl.InternalData", blob, reason));
    EXPECT_EQ(reason, "no item rawThing002");
    EXPECT_FALSE(legacyblob::putObjectBlock(path, "rawThing001", "other", blob, reason));
    EXPECT_EQ(reason, "item rawThing001 has no channel other");

    zolt::Ref<zolt::Scene> loaded = zolt::SceneFile::load(*host, path, reason);
    ASSERT_TRUE(loaded) << reason;
    zolt::Item* item = loaded->findItem("rawThing001");
    ASSERT_NE(item, nullptr);
    auto* value = dynamic_cast<RawValue*>(
        item->channel(item->channelIndex("Vdl.InternalData"))->read(zolt::ChannelLayer::Edit, 0).object().get());
    ASSERT_NE(value, nullptr);
    // The value matches the whole blob, including its four-byte length header, so the stream read
    // is given the block with its prefix.
    EXPECT_EQ(value->bytes, blob);
    // Reached only if no ASSERT above has already ended the test, so a failed run can leave the
    // file behind.
    std::remove(path.c_str());
}
