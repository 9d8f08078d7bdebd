// "parvex.create" and "parvex.load" through the host's command service: each load result
// with its message, the set-up of the item (name, channels in order, engine shader), a
// reload, and an archive whose texts try to break out of their command arguments.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <stdlib.h>

#include "MaterialFixture.h"

namespace {

// Removes a file or folder when the test ends, also after a fatal failure.
struct RemovedAtEnd {
    std::string path;
    ~RemovedAtEnd() { std::filesystem::remove_all(path); }
};

class CreateLoadTest : public MaterialFixture {
protected:
    // The commands run from inside the last top-level command, by name.
    Strings nestedCommands()
    {
        Strings out;
        for (const zolt::CommandRecord& record : host->commandService().history()) {
            zt::ParsedCommand parsed;
            if (record.depth > 0 && record.kind == zolt::CommandRecord::Kind::Execute)
                out.push_back(zt::ParseCommand(record.text, parsed) ? parsed.name : "?" + record.text);
        }
        return out;
    }

    // The channel names the nested "channel.create" commands asked for, in order.
    Strings createdChannels()
    {
        Strings out;
        for (const zolt::CommandRecord& record : host->commandService().history()) {
            zt::ParsedCommand parsed;
            if (record.depth > 0 && zt::ParseCommand(record.text, parsed) && parsed.name == "channel.create"
                && !parsed.args.empty())
                out.push_back(parsed.args[0].value);
        }
        return out;
    }
};

} // namespace

TEST_F(CreateLoadTest, CreatedItemIsNamedByItsIdentityAndSelectedAlone)
{
    CZtUser_Item item = created();
    ASSERT_TRUE(item.test());
    EXPECT_EQ(item.Name(), item.GetIdentity());
    CZtUser_SelectionService selection;
    unsigned type = selection.LookupType("item");
    ASSERT_EQ(selection.Count(type), 1);
    CZtUser_ItemPacketTranslation packets;
    ASSERT_TRUE(packets.autoInit());
    CZtUser_Item selected;
    ASSERT_TRUE(packets.GetItem(selection.Recent(type), selected));
    EXPECT_EQ(selected, item);
}

TEST_F(CreateLoadTest, CreateWithNothingSelectedOnlyShowsTheNotice)
{
    const int before = scene->itemCount();
    EXPECT_EQ(host->commandService().execute("parvex.create"), ZT_OK);
    EXPECT_EQ(scene->itemCount(), before);
    const auto& shown = host->dialogs().shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().kind, "info");
    EXPECT_EQ(shown.back().title, "parvex.create");
    EXPECT_EQ(shown.back().text, "Please select a Shader Group to add a Parvex Item.");
}

TEST_F(CreateLoadTest, EachLoadResultHasItsCodeAndMessage)
{
    const std::string empty = std::string(::testing::TempDir()) + "empty.pvxar";
    const RemovedAtEnd emptyRemoved{empty};
    std::ofstream(empty).close();
    std::string folder = std::string(::testing::TempDir()) + "archive-folder-XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const RemovedAtEnd folderRemoved{folder};
    using namespace std::string_literals;
    struct Case {
        std::string path;
        ZtResult code;
        unsigned message;     // 0: no message
        std::string argument; // argument 1 (the path as logged, without a message) when not empty
        std::string reason;   // argument 2 (the reason logged, without a message) when not empty
        bool dialog = false;  // the path is chosen in the file dialog
    };
    // A file that cannot be read gets a message of its own with the reason; 1002 is the
    // question about a scene's moved archive, which a chosen file never is. A path with a
    // zero byte names no file (the system would read the path cut there), and no scene
    // file could hold it: given or chosen, it is refused as the other commands refuse it,
    // with the reason in the log and no message.
    host->log().addSubsystem("vdl-pvx");
    const std::string cut = fixture("minimal.pvxar");
    const std::string zeroByte = "the path holds a zero byte";
    const Case cases[] = {
        {fixture("malformed_xml.pvxar"), ZTRC_FAILED, 1008, "", ""},
        {fixture("truncated.pvxar"), ZTRC_FAILED, 1008, "", ""},
        {fixture("no-such-file.pvxar"), ZTRC_FAILED, 1012, fixture("no-such-file.pvxar"), std::strerror(ENOENT)},
        {empty, ZTRC_FAILED, 1012, empty, "the file is empty"},
        {folder, ZTRC_FAILED, 1012, folder, std::strerror(EISDIR)},
        {cut + "\0x"s, ZTRC_INVALIDARG, 0, cut + "\\0x", zeroByte},
        {cut + "\0x"s, ZTRC_INVALIDARG, 0, cut + "\\0x", zeroByte, true},
        {cut + "\0"s, ZTRC_INVALIDARG, 0, cut + "\\0", zeroByte, true},
        {"\0"s, ZTRC_INVALIDARG, 0, "\\0", zeroByte},
        {fixture("minimal.pvxar"), ZT_OK, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument + (c.dialog ? " (dialog)" : ""));
        CZtUser_Item item = created();
        const size_t shownBefore = host->dialogs().shown().size();
        if (c.dialog) {
            host->dialogs().queueAnswer(zolt::DialogAnswer::files({c.path}));
            EXPECT_EQ(run("parvex.load " + item.GetIdentity()), c.code);
        } else {
            EXPECT_EQ(load(item, c.path), c.code);
        }
        const auto& shown = host->dialogs().shown();
        if (c.code == ZT_OK) {
            EXPECT_EQ(text(item, "pvxPath"), c.path);
            EXPECT_FALSE(text(item, "pvxName").empty());
            continue;
        }
        if (c.message == 0) {
            EXPECT_EQ(shown.size(), shownBefore + (c.dialog ? 1 : 0)) << "no message";
            const std::vector<zolt::LogEntry> entries = host->log().entries("vdl-pvx");
            ASSERT_FALSE(entries.empty());
            ASSERT_FALSE(entries.back().subEntries.empty());
            EXPECT_EQ(entries.back().subEntries.front().text,
                "cannot read the archive file " + c.argument + ": " + c.reason);
        } else {
            ASSERT_EQ(shown.size(), shownBefore + (c.dialog ? 2 : 1));
            EXPECT_EQ(shown.back().table, "parvex.item");
            EXPECT_EQ(shown.back().id, c.message);
            EXPECT_EQ(shown.back().code, ZTRC_FAILED);
            if (!c.argument.empty()) {
                ASSERT_EQ(shown.back().arguments.count(1), 1u);
                EXPECT_EQ(shown.back().arguments.at(1).text(), c.argument);
            }
            if (!c.reason.empty()) {
                ASSERT_EQ(shown.back().arguments.count(2), 1u);
                EXPECT_EQ(shown.back().arguments.at(2).text(), c.reason);
            }
        }
        // Nothing is stored: the item stays without a material.
        EXPECT_EQ(text(item, "pvxName"), "");
        EXPECT_EQ(text(item, "pvxPath"), "");
        EXPECT_LT(item.ChannelIndex("Autoexport.Enabled"), 0);
    }
}

TEST_F(CreateLoadTest, AnotherMaterialUnderTheKeyIsRefusedAndChangesNothing)
{
    CZtUser_Item item = created();
    ASSERT_EQ(load(item, sample("bricks.pvxar")), ZT_OK);
    const std::string key = text(item, "pvxName");
    EXPECT_EQ(load(item, sample("showcase.pvxar")), ZTRC_FAILED);
    EXPECT_EQ(host->dialogs().shown().back().id, 1001u);
    EXPECT_EQ(text(item, "pvxName"), key);
    EXPECT_EQ(text(item, "pvxPath"), sample("bricks.pvxar"));
    EXPECT_LT(item.ChannelIndex("output_noise"), 0);
}

TEST_F(CreateLoadTest, FirstSetUpMakesTheChannelsInOrderAndNamesTheItem)
{
    CZtUser_Item item = created();
    host->commandService().clearHistory();
    ASSERT_EQ(load(item, sample("bricks.pvxar")), ZT_OK);
    const std::string id = item.GetIdentity();
    EXPECT_EQ(item.Name(), "Bricks" + id.substr(id.size() - 3));
    EXPECT_EQ(text(item, "pvxName").rfind(id + "0x", 0), 0u);

    Strings channels = createdChannels();
    const Strings outputs{"output_basecolor", "outmap_basecolor", "output_normal", "outmap_normal", "output_roughness",
        "outmap_roughness", "output_height", "outmap_height", "output_metallic", "outmap_metallic"};
    ASSERT_GE(channels.size(), outputs.size() + 2);
    EXPECT_EQ(Strings(channels.begin(), channels.begin() + 10), outputs);
    EXPECT_EQ(channels[10], "Graph.0.Loaded");
    EXPECT_EQ(channels.back(), "Autoexport.Enabled");
    for (const std::string& name : outputs)
        EXPECT_GE(item.ChannelIndex(name), 0) << name;
    EXPECT_EQ(text(item, "outmap_metallic"), "--");

    // The second set-up of the same graph creates no marker and keeps the values.
    CZtUser_ChannelWrite write;
    ASSERT_TRUE(write.from(item));
    ASSERT_TRUE(write.Set(item, "roughness", 0.875));
    ASSERT_TRUE(write.Set(item, "outmap_metallic", std::string("imageMap009")));
    host->commandService().clearHistory();
    ASSERT_EQ(load(item, sample("bricks.pvxar")), ZT_OK);
    channels = createdChannels();
    EXPECT_EQ(std::count(channels.begin(), channels.end(), "Graph.0.Loaded"), 0);
    CZtUser_ChannelRead read;
    ASSERT_TRUE(read.from(item));
    EXPECT_DOUBLE_EQ(read.FValue(item, "roughness"), 0.875);
    EXPECT_EQ(text(item, "outmap_metallic"), "--");
}

TEST_F(CreateLoadTest, EngineShaderIsMadeOnlyBesideAnItemWithAParent)
{
    CZtUser_Item orphan = make("Parvex");
    CZtUser_ChannelWrite write;
    ASSERT_TRUE(write.from(orphan));
    ASSERT_TRUE(write.Set(orphan, "pvxShadingMode", 2));
    ASSERT_EQ(load(orphan, sample("bricks.pvxar")), ZT_OK);
    CZtUser_Scene sc(scene.get());
    EXPECT_EQ(sc.ItemCount(CZtUser_SceneService().ItemType("unityShader")), 0u);

    CZtUser_Item placed = created();
    ASSERT_TRUE(write.Set(placed, "pvxShadingMode", 2));
    ASSERT_EQ(load(placed, sample("bricks.pvxar")), ZT_OK);
    EXPECT_EQ(sc.ItemCount(CZtUser_SceneService().ItemType("unityShader")), 1u);
}

TEST_F(CreateLoadTest, HostileArchiveTextsStayOneArgumentEach)
{
    CZtUser_Item item = created();
    const int itemsBefore = scene->itemCount();
    host->commandService().clearHistory();
    ASSERT_EQ(load(item, fixture("hostile.pvxar")), ZT_OK);

    // Every command the load ran is a channel creation; none came out of an archive text.
    for (const std::string& name : nestedCommands())
        EXPECT_EQ(name, "channel.create");
    EXPECT_EQ(scene->itemCount(), itemsBefore);
    EXPECT_EQ(host->userValues().find("x"), nullptr);

    const Strings outputs{"base \"color\"", "n}orm{al item:Render", "two\nlines\\"};
    for (const std::string& output : outputs) {
        EXPECT_GE(item.ChannelIndex("output_" + output), 0) << output;
        EXPECT_EQ(text(item, "outmap_" + output), "--") << output;
    }
    const Strings inputs{"amount \"q\"", "{tint} color.R", "{tint} color.G", "{tint} color.B",
        "word\n!user.value name:x", "outputsize.X", "outputsize.Y"};
    for (const std::string& input : inputs)
        EXPECT_GE(item.ChannelIndex(input), 0) << input;
    EXPECT_EQ(item.Name(), "Evil \"Label\" {x} item.delete\nnext" + item.GetIdentity().substr(item.GetIdentity().size() - 3));
    EXPECT_EQ(text(item, "word\n!user.value name:x"), "a \"b\" {c}");
}
