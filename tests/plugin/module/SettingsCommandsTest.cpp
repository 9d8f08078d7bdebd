// "parvex.texturesize", "parvex.shadingmode", "parvex.switch" and "parvex.about" through
// the host's command service.

#include "MaterialCommandFixture.h"

using Strings = std::vector<std::string>;

// Drives the plugin's settings commands through the fixture's host: the tests issue command
// strings with run, read popup entries with popup and current values with query or queryInt, then
// check the item channels, user values, log and dialog records the commands leave behind. A
// texture size is a popup position p standing for the logarithm p + 5, written to both outputsize
// channels, so position 0 is 32 x 32 and position 6 is 2048 x 2048. The shading mode can be set
// only before an archive is loaded. The engine switch asks for confirmation before recording the
// GPU, and about shows a version record dialog.
TEST_F(MaterialCommandFixture, TextureSizeWritesTheLogarithmAndRefusesPositionsOutsideItsPopup)
{
    CZtUser_Item material = loaded("showcase.pvxar");
    const std::string id = material.GetIdentity();
    // Seven entries, 2^5 to 2^11 pixels a side; the default of 128 = 2^7 is therefore position 2.
    EXPECT_EQ(popup("parvex.texturesize " + id + " Value:?", 1),
        (Strings{"32x32", "64x64", "128x128", "256x256", "512x512", "1024x1024", "2048x2048"}));
    // The sample's default size is 128 pixels.
    EXPECT_EQ(queryInt("parvex.texturesize " + id + " Value:?"), 2);

    struct Row {
        int position;
        ZtResult result;
        int logarithm;      // expected in both channels afterwards
        const char* reason; // the log's reason for a refusal
    };
    // Rows run in order on the same item, so each refusal expects the logarithm 11 left by the
    // position-6 row; position 3 writes 3 + 5 = 8, which is 256 x 256.
    const Row rows[] = {
        {3, ZT_OK, 8, ""},
        {0, ZT_OK, 5, ""},
        {6, ZT_OK, 11, ""},
        {7, ZTRC_INVALIDARG, 11,
            "no texture size 7: the CPU engine offers 0 to 6 (32 x 32 to 2048 x 2048); "
            "4096 x 4096 needs the GPU engine"},
        {-1, ZTRC_INVALIDARG, 11, "no texture size -1: the CPU engine offers 0 to 6 (32 x 32 to 2048 x 2048)"},
        {1000, ZTRC_INVALIDARG, 11, "no texture size 1000: the CPU engine offers 0 to 6 (32 x 32 to 2048 x 2048)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.position);
        // Read before the command so a refused row can show that Vdl.Refresh did not change.
        const int refresh = intChannel(material, "Vdl.Refresh");
        EXPECT_EQ(run("parvex.texturesize " + id + " " + std::to_string(row.position)), row.result);
        EXPECT_EQ(intChannel(material, "outputsize.X"), row.logarithm);
        EXPECT_EQ(intChannel(material, "outputsize.Y"), row.logarithm);
        // The query maps back by subtracting 5, so logarithm 11 answers position 6.
        EXPECT_EQ(queryInt("parvex.texturesize " + id + " Value:?"), row.logarithm - 5);
        if (row.result != ZT_OK) {
            EXPECT_EQ(intChannel(material, "Vdl.Refresh"), refresh);
            EXPECT_EQ(lastLogMessage(), row.reason);
        }
    }
}

TEST_F(MaterialCommandFixture, TextureSizeOfItemsWithoutKeyOrWithTheOlderChannel)
{
    // No archive loaded: the command is refused, nothing is written and the query is
    // refused with the same code.
    CZtUser_Item empty = make("Parvex");
    const int refresh = intChannel(empty, "Vdl.Refresh");
    EXPECT_EQ(run("parvex.texturesize " + empty.GetIdentity() + " 3"), ZTRC_INVALIDARG);
    EXPECT_EQ(intChannel(empty, "Vdl.Refresh"), refresh);
    ZtResult result = ZT_OK;
    query("parvex.texturesize " + empty.GetIdentity() + " Value:?", &result);
    EXPECT_EQ(result, ZTRC_INVALIDARG);

    // An item of the older release answers from "OutputSize.X" and "OutputSize.Y".
    CZtUser_Item old = make("Parvex");
    const std::string id = old.GetIdentity();
    CZtUser_ChannelWrite write;
    ASSERT_TRUE(write.from(old));
    ASSERT_TRUE(write.Set(old, "pvxName", std::string("old-key")));
    // With a key but neither size channel, the query fails with ZTRC_FAILED rather than the
    // invalid-argument code given for an item without an archive.
    query("parvex.texturesize " + id + " Value:?", &result);
    EXPECT_EQ(result, ZTRC_FAILED);
    ASSERT_EQ(run("!channel.create OutputSize integer vecXY item:" + id), ZT_OK);
    ASSERT_TRUE(write.Set(old, "OutputSize.X", 10));
    ASSERT_TRUE(write.Set(old, "OutputSize.Y", 10));
    // Logarithm 10 is 1024 x 1024, so the position is 10 - 5 = 5.
    EXPECT_EQ(queryInt("parvex.texturesize " + id + " Value:?"), 5);
}

// Sizes written into the channels directly: the query answers the position the popup
// gives the size, and no value for a size the popup (here the CPU engine's) does not offer.
TEST_F(MaterialCommandFixture, TextureSizeQueryAnswersOnlyPositionsOfItsPopup)
{
    CZtUser_Item material = loaded("showcase.pvxar");
    const std::string id = material.GetIdentity();
    struct Row {
        int x, y;     // the logarithms written
        int position; // -1: no value
    };
    // {9, 9} is 512 x 512 at position 4; logarithms 12 and 13 lie above the CPU popup, and unequal
    // axes such as {9, 4} match no entry.
    const Row rows[] = {
        {4, 4, -1}, {5, 5, 0}, {9, 9, 4}, {11, 11, 6}, {12, 12, -1}, {13, 13, -1}, {9, 4, -1}, {11, 12, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.x) + " x " + std::to_string(row.y));
        CZtUser_ChannelWrite write;
        ASSERT_TRUE(write.from(material));
        ASSERT_TRUE(write.Set(material, "outputsize.X", row.x));
        ASSERT_TRUE(write.Set(material, "outputsize.Y", row.y));
        // Seeded with a failure code so the check proves the query itself set ZT_OK, even when it
        // answers no value.
        ZtResult result = ZTRC_FAILED;
        const zolt::Value answer = query("parvex.texturesize " + id + " Value:?", &result);
        EXPECT_EQ(result, ZT_OK);
        if (row.position < 0) {
            EXPECT_TRUE(answer.isNone());
        } else {
            // A sentinel no row expects, so a toInteger that leaves it untouched fails the
            // comparison.
            int position = -12345;
            EXPECT_TRUE(answer.toInteger(position));
            EXPECT_EQ(position, row.position);
        }
    }
}

TEST_F(MaterialCommandFixture, ShadingModeIsChosenOnlyBeforeAnArchiveIsLoaded)
{
    CZtUser_Item material = make("Parvex");
    const std::string id = material.GetIdentity();
    EXPECT_EQ(popup("parvex.shadingmode " + id + " shadingMode:?", 1), (Strings{"Default", "Unreal", "Unity"}));
    EXPECT_EQ(popup("parvex.shadingmode " + id + " shadingMode:?", 0), (Strings{"(no popup)"}));

    // Before any archive is loaded, the mode is written to pvxShadingMode and no command message
    // is left.
    EXPECT_EQ(run("parvex.shadingmode " + id + " 2"), ZT_OK);
    EXPECT_EQ(intChannel(material, "pvxShadingMode"), 2);
    EXPECT_EQ(lastCommandMessage(), 0u);
    EXPECT_EQ(queryInt("parvex.shadingmode " + id + " shadingMode:?"), 2);

    ASSERT_EQ(run("parvex.load " + id + " " + zt::Quote(sample("bricks.pvxar"))), ZT_OK);
    // After loading, the command is refused with this code and message 1011, and the mode written
    // earlier stays 2.
    EXPECT_EQ(run("parvex.shadingmode " + id + " 1"), 0x84800004u);
    EXPECT_EQ(lastCommandMessage(), 1011u);
    EXPECT_EQ(intChannel(material, "pvxShadingMode"), 2);
    EXPECT_EQ(queryInt("parvex.shadingmode " + id + " shadingMode:?"), 2);
}

TEST_F(MaterialCommandFixture, EngineSwitchRecordsTheChoiceAfterConfirmation)
{
    EXPECT_EQ(popup("parvex.switch engineType:?", 0), (Strings{"CPU", "GPU"}));

    enum Recorded { None, Cpu, Gpu };
    enum Answer { NoQuestion, Confirm, Refuse };
    struct Row {
        Recorded recorded;
        const char* argument; // "" for none
        Answer answer;
        int stored;           // the user value afterwards
        bool stores;          // message 1006
    };
    // Only a move to the GPU asks (dialog 1010): confirming stores 1 with message 1006, and
    // cancelling keeps 0. From a recorded GPU, no argument or 0 returns to CPU without asking and
    // reports 1006. With nothing recorded, the value still reads 0 afterwards.
    const Row rows[] = {
        {None, "0", NoQuestion, 0, false},
        {None, "", NoQuestion, 0, false},
        {None, "1", Confirm, 1, true},
        {None, "1", Refuse, 0, false},
        {Cpu, "0", NoQuestion, 0, false},
        {Cpu, "1", Confirm, 1, true},
        {Cpu, "1", Refuse, 0, false},
        // An engine number the popup does not offer is refused and changes nothing.
        {Cpu, "2", NoQuestion, 0, false},
        {Cpu, "-1", NoQuestion, 0, false},
        {Gpu, "", NoQuestion, 0, true},
        {Gpu, "0", NoQuestion, 0, true},
        {Gpu, "1", NoQuestion, 1, false},
        {Gpu, "2", NoQuestion, 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.recorded) + " " + row.argument + " " + std::to_string(row.answer));
        // A fresh host for each row.
        TearDown();
        SetUp();
        zolt::UserValues& values = host->userValues();
        if (row.recorded != None) {
            ASSERT_EQ(values.define("parvex.engine", "integer", "config"), ZT_OK);
            ASSERT_EQ(values.set("parvex.engine", zolt::Value::integer(row.recorded == Gpu ? 1 : 0)), ZT_OK);
        }
        if (row.answer != NoQuestion)
            host->dialogs().queueAnswer(
                row.answer == Confirm ? zolt::DialogAnswer::choice(0) : zolt::DialogAnswer::cancel());

        // Only "2" and "-1" are outside the popup; they must return ZTRC_INVALIDARG and leave the
        // stored value as it was.
        const bool offered = std::string(row.argument) != "2" && std::string(row.argument) != "-1";
        EXPECT_EQ(run(std::string("parvex.switch ") + row.argument), offered ? ZT_OK : ZTRC_INVALIDARG);
        // Checked even for rows with nothing recorded, so the command must define parvex.engine
        // itself.
        ASSERT_TRUE(values.defined("parvex.engine"));
        CZtReadUserValue stored;
        ASSERT_TRUE(stored.Query("parvex.engine"));
        EXPECT_EQ(stored.GetInt(), row.stored);
        EXPECT_EQ(openedMessages(1010), row.answer == NoQuestion ? 0u : 1u);
        EXPECT_EQ(lastCommandMessage(), row.stores ? 1006u : 0u);
        // Every queued answer must be consumed, which shows that the confirming and refusing rows
        // really opened the question.
        EXPECT_EQ(host->dialogs().pendingAnswers(), 0u);
        EXPECT_EQ(queryInt("parvex.switch engineType:?"), row.stored);
    }
}

TEST_F(MaterialCommandFixture, AboutShowsTheEngineVersionRecord)
{
    EXPECT_EQ(run("parvex.about"), ZT_OK);
    // The last dialog shown is the one this command opened.
    const zolt::DialogRecord& shown = host->dialogs().shown().back();
    EXPECT_EQ(shown.kind, "command");
    EXPECT_EQ(shown.table, "parvex.item");
    EXPECT_EQ(shown.id, 1007u);
    ASSERT_EQ(shown.arguments.size(), 7u);
    std::string text;
    int number = 0;
    EXPECT_TRUE(shown.arguments.at(1).toString(text));
    EXPECT_EQ(text, "Parvex CPU engine");
    // number is overwritten on each pass, so after the loop it holds argument 6.
    for (int n : {2, 3, 4, 6})
        EXPECT_TRUE(shown.arguments.at(n).toInteger(number)) << n;
    EXPECT_EQ(number, 1) << "argument 6 is the build number";
    EXPECT_TRUE(shown.arguments.at(5).toString(text));
    EXPECT_FALSE(text.empty()) << "argument 5 is the build date";
    EXPECT_TRUE(shown.arguments.at(7).toString(text));
    EXPECT_EQ(text, "CPU");
}
