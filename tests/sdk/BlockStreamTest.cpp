// Object value blocks: the byte layout the block writer makes, short reads, and the
// hex text scene files keep them in.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "zolt/core/SceneFile.h"
#include "zolt/sdk.h"

using Bytes = std::vector<std::uint8_t>;

// The writer lays out each int as four bytes, least significant first, then appends the raw bytes
// unchanged; a write of zero bytes from a null pointer still succeeds and adds nothing. Reading
// back from a copy of those bytes gives the same values and leaves none over.
TEST(BlockStream, WrittenIntegersAndBytesReadBackInLayout)
{
    zolt::Ref<zolt::ByteBlock> block = zolt::makeRef<zolt::ByteBlock>();
    CZtUser_BlockWrite write(block.get());
    // Traced through the layout, 0x01020304 gives 4, 3, 2, 1, then -1 gives four 0xff, and
    // 0x7fffffff gives ff ff ff 7f.
    const int numbers[] = {0x01020304, -1, 0x7fffffff};
    const std::uint8_t raw[] = {0, 0xff, 0x80, 0};
    ASSERT_EQ(write.WriteI4(numbers, 3), ZT_OK);
    ASSERT_EQ(write.WriteI1(raw, 4), ZT_OK);
    ASSERT_EQ(write.WriteI1(nullptr, 0), ZT_OK);
    // Least significant byte first.
    const Bytes expected = {4, 3, 2, 1, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f, 0, 0xff, 0x80, 0};
    EXPECT_EQ(block->bytes(), expected);

    // A fresh block built from the written bytes, so the reader starts at the first byte.
    zolt::Ref<zolt::ByteBlock> in = zolt::makeRef<zolt::ByteBlock>(block->bytes());
    CZtUser_BlockRead read(in.get());
    int back[3] = {};
    unsigned count = 0;
    ASSERT_EQ(read.ReadI4(back, 3, &count), ZT_OK);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(back[0], numbers[0]);
    EXPECT_EQ(back[1], -1);
    EXPECT_EQ(back[2], 0x7fffffff);
    std::uint8_t bytes[4] = {};
    ASSERT_EQ(read.ReadI1(bytes, 4, &count), ZT_OK);
    EXPECT_EQ(Bytes(bytes, bytes + 4), Bytes(raw, raw + 4));
    EXPECT_EQ(in->remaining(), 0u);
}

// Six bytes hold one whole integer (1, 2, 3, 4 read as 0x04030201) and two bytes over.
TEST(BlockStream, ShortReadsTakeWhatRemainsAndFail)
{
    zolt::Ref<zolt::ByteBlock> block = zolt::makeRef<zolt::ByteBlock>(Bytes{1, 2, 3, 4, 5, 6});
    CZtUser_BlockRead read(block.get());
    int values[2] = {7, 7};
    // The outputs and the count start at values a read must overwrite or leave alone, so what was
    // stored shows.
    unsigned count = 9;
    // One whole integer, then the next is cut: the partial one is neither stored nor consumed.
    EXPECT_EQ(read.ReadI4(values, 2, &count), ZTRC_FAILED);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(values[0], 0x04030201);
    EXPECT_EQ(values[1], 7);
    std::uint8_t bytes[4] = {9, 9, 9, 9};
    // Only 5 and 6 remain: the count is 2, the call fails and the last two entries keep their 9.
    EXPECT_EQ(read.ReadI1(bytes, 4, &count), ZTRC_FAILED);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(Bytes(bytes, bytes + 4), (Bytes{5, 6, 9, 9}));
    // With the block used up, a one-byte read stores nothing and reports a count of 0.
    EXPECT_EQ(read.ReadI1(bytes, 1, &count), ZTRC_FAILED);
    EXPECT_EQ(count, 0u);

    // A reader or writer made with no block tests false and refuses calls as an invalid argument.
    CZtUser_BlockRead none;
    EXPECT_FALSE(none.test());
    EXPECT_EQ(none.ReadI4(values), ZTRC_INVALIDARG);
    CZtUser_BlockWrite nowhere;
    EXPECT_EQ(nowhere.WriteI4(values), ZTRC_INVALIDARG);
}

// Each byte becomes two lowercase hex digits. Decoding takes either case, and empty text is an
// empty block.
TEST(BlockStream, HexTextOfBlocks)
{
    const Bytes all = {0x00, 0x0a, 0xab, 0xff};
    EXPECT_EQ(zolt::SceneFile::encodeBlock(all), "000aabff");
    Bytes back;
    ASSERT_TRUE(zolt::SceneFile::decodeBlock("000AabFF", back));
    EXPECT_EQ(back, all);
    ASSERT_TRUE(zolt::SceneFile::decodeBlock("", back));
    EXPECT_TRUE(back.empty());

    // Text of odd length, digits that are not hex, and leading or trailing spaces are refused, and
    // the output keeps what it held before.
    const char* refused[] = {"0", "abc", "zz", "0g", " 00", "00 "};
    for (const char* text : refused) {
        Bytes kept = {1};
        EXPECT_FALSE(zolt::SceneFile::decodeBlock(text, kept)) << text;
        EXPECT_EQ(kept, Bytes{1}) << text;
    }
}
