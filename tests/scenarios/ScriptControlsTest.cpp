// Script controls of the headless host as the SDK sees them: the vertex map
// selection, an unset kit alias, channel keys and definitions, expectations on
// messages and log entries, and the texts of the plug-in's message table.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "HostCall.h"
#include "RefusedTargets.h"
#include "ScriptFixture.h"
#include "zolt/core/Host.h"
#include "zolt/core/SceneFile.h"
#include "zolt/sdk.h"

namespace {

using namespace zolt::headless;

class ScriptControls : public ScriptFixture {};

TEST_F(ScriptControls, VertexMapSelectionAndUnsetKitAlias)
{
    auto recentVMap = [] {
        CZtUser_SelectionService sel;
        const unsigned type = sel.LookupType("vmap");
        CZtLoc_VMapPacketTranslation vmaps;
        std::string name = "(none)";
        if (void* packet = sel.Recent(type); packet && sel.GetImplementation(type, vmaps))
            vmaps.Name(packet, name);
        return name;
    };
    EXPECT_EQ(run({"host.select.vmap UVMap", "host.select.vmap Texture"}), 0);
    EXPECT_EQ(recentVMap(), "Texture");
    EXPECT_TRUE(printed("vmap selection \"UVMap\" \"Texture\""));
    EXPECT_EQ(run({"host.select.vmap"}), 0);
    EXPECT_EQ(recentVMap(), "(none)");
    EXPECT_EQ(run({"host.select.vmap a b"}), 1);

    std::string resolved;
    ASSERT_EQ(CZtUser_FileService().ToLocalAlias("kit_ParvexPlugin:x", resolved), ZT_OK);
    EXPECT_EQ(run({"host.alias {kit_ParvexPlugin:}"}), 0);
    EXPECT_TRUE(ZtFailed(CZtUser_FileService().ToLocalAlias("kit_ParvexPlugin:x", resolved)));
    EXPECT_EQ(run({"host.alias {kit_ParvexPlugin:} /tmp/kit"}), 0);
    ASSERT_EQ(CZtUser_FileService().ToLocalAlias("kit_ParvexPlugin:x", resolved), ZT_OK);
    EXPECT_EQ(resolved, "/tmp/kit/x");
    EXPECT_EQ(run({"host.alias noColon /tmp"}), 1);
}

TEST_F(ScriptControls, ChannelKeysAndDefinitions)
{
    ASSERT_EQ(run({"host.item.new mask",
                  "!channel.create amount float useMin:true min:0 useMax:true max:2 default:0.5 item:mask001 "
                  "username:{Amount here}",
                  "!channel.create tint float vecRGB item:mask001",
                  "host.channel.key mask001 amount 0 1", "host.channel.key mask001 amount 4 3",
                  "host.channel.expect mask001 amount 2 time:2", "host.channels mask001"}),
        0);
    EXPECT_TRUE(printed("channels mask001"));
    EXPECT_TRUE(printed("  ptag string = \"\""));
    EXPECT_TRUE(printed("  amount float user:\"Amount here\" min:0 max:2 default:0.5 keyed = 1"));
    EXPECT_TRUE(printed("  tint.G float vector:tint/vecRGB/1 = 0"));

    const char* refused[] = {
        "host.channel.key mask001 amount soon 1",
        "host.channel.key mask001 nothere 0 1",
        "host.channel.key mask001 amount 0 notANumber",
        "host.channel.key nobody001 amount 0 1",
        "host.channels",
    };
    for (const char* line : refused)
        EXPECT_EQ(run({line}), 1) << line;
    EXPECT_EQ(run({"host.channel.key mask001 amount x 1", "host.expect.result 0x80000003"}), 0);
}

// Edits that no scene file could hold are refused when they are made, with their reason,
// and change nothing: a key at a time that is not finite (set as a key, written at such a
// time into an animated channel, or at such a current time) and a text with a zero byte
// (a value, a key's value, a channel's name, an item's name, a still clip's file). The
// session saves after each. Values that are not finite are numbers a scene file holds:
// they are kept.
// host.clip.image refuses each kind of file the Targa reader does not read with the
// reason of that kind, and a file it cannot open (missing, under a file, a name too long)
// with the system's reason: 0x80000000 for each.
TEST_F(ScriptControls, ClipImageSaysWhyATargaFileIsRefused)
{
    ASSERT_EQ(run({"host.item.new videoStill"}), 0);
    std::string folder = ::testing::TempDir() + "targa-kinds-XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const RemovedAtEnd removed{folder};
    // A one-pixel true-colour image of 24 bits, and the kinds refused made from it.
    const std::vector<unsigned char> good = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0x20, 10, 20, 30};
    const struct {
        const char* name;
        int at; // byte to change, or -1
        unsigned char value;
        size_t keep; // bytes kept
        std::string reason;
    } refused[] = {
        {"grey", 2, 3, 21, "it is grey (image type 3)"},
        {"colour-mapped", 2, 1, 21, "it is colour-mapped (image type 1)"},
        {"compressed", 2, 10, 21, "it is run-length compressed (image type 10)"},
        {"with-colour-map", 1, 1, 21, "it has a colour map (colour map type 1)"},
        {"sixteen-bits", 16, 16, 21, "it has 16 bits a pixel, not 24 or 32"},
        {"right-to-left", 17, 0x30, 21, "its rows are stored right to left"},
        {"truncated", -1, 0, 20, "it is truncated: 20 bytes, where its header asks for 21"},
        {"header-only-in-part", -1, 0, 9, "it is truncated: 9 bytes, shorter than the 18-byte header"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        std::vector<unsigned char> bytes = good;
        if (r.at >= 0)
            bytes[static_cast<size_t>(r.at)] = r.value;
        bytes.resize(r.keep);
        const std::string path = folder + "/" + r.name + ".tga";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
        out.str("");
        EXPECT_EQ(run({"host.clip.image videoStill001 {" + path + "}", "host.expect.result 0x80000000"}), 0)
            << out.str();
        EXPECT_TRUE(printed("  because " + path + " cannot be read as a Targa image: " + r.reason)) << out.str();
    }
    // Files that are no Targa file, or that cannot be opened at all: the system's reason.
    const std::string inner = folder + "/folder.tga";
    std::filesystem::create_directory(inner);
    const std::string fifo = folder + "/fifo.tga";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string longName = folder + "/" + std::string(300, 'n') + ".tga";
    const struct {
        std::string path;
        std::string reason;
    } unreadable[] = {
        {inner, std::strerror(EISDIR)},
        {fifo, "it is not a regular file"},
        {folder + "/missing.tga", std::strerror(ENOENT)},
        {folder + "/grey.tga/x.tga", std::strerror(ENOTDIR)},
        {longName, std::strerror(ENAMETOOLONG)},
    };
    for (const auto& u : unreadable) {
        SCOPED_TRACE(u.path);
        out.str("");
        EXPECT_EQ(run({"host.clip.image videoStill001 {" + u.path + "}", "host.expect.result 0x80000000"}), 0)
            << out.str();
        EXPECT_TRUE(printed("  because " + u.path + " cannot be read as a Targa image: " + u.reason)) << out.str();
    }

    const std::string whole = folder + "/whole.tga";
    std::ofstream(whole, std::ios::binary).write(reinterpret_cast<const char*>(good.data()),
        static_cast<std::streamsize>(good.size()));
    EXPECT_EQ(run({"host.clip.image videoStill001 {" + whole + "}"}), 0) << out.str();
}

TEST_F(ScriptControls, EditsNoSceneFileHoldsAreRefusedAndTheSessionStillSaves)
{
    using namespace std::string_literals;
    ASSERT_EQ(run({"host.item.new mask", "!channel.create amount float item:mask001",
                  "!channel.create label string item:mask001", "host.channel.key mask001 amount 1 0.5"}),
        0);
    // A still clip, and a grey one-pixel Targa file whose name a zero byte would cut to.
    ASSERT_EQ(run({"host.item.new videoStill"}), 0);
    std::string folder = ::testing::TempDir() + "zero-byte-XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const RemovedAtEnd removed{folder};
    const std::string grey = folder + "/grey.tga";
    const unsigned char targa[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0x20, 128, 128, 128};
    std::ofstream(grey, std::ios::binary).write(reinterpret_cast<const char*>(targa), sizeof targa);
    auto saved = [&] {
        std::string text, reason;
        EXPECT_TRUE(zolt::SceneFile::write(*host->currentScene(), text, reason)) << reason;
        return text;
    };
    const std::string zeroByte = "a scene file cannot hold this value of channel label: it holds a zero byte";
    const struct {
        std::string line;
        std::string reason; // "": a service command, which answers the code alone
    } refused[] = {
        {"host.channel.key mask001 amount inf 5", "a key needs a finite time, not inf"},
        {"host.channel.key mask001 amount -inf 5", "a key needs a finite time, not -inf"},
        {"host.channel.key mask001 amount nan 5", "a key needs a finite time, not nan"},
        {"host.channel.set mask001 amount 5 time:inf", "time: needs a finite number"},
        {"host.channel.set mask001 amount 5 time:-inf", "time: needs a finite number"},
        {"host.channel.set mask001 amount 5 time:nan", "time: needs a finite number"},
        {"host.time.set inf", "the time needs a finite number of seconds, not inf"},
        {"host.time.set -inf", "the time needs a finite number of seconds, not -inf"},
        {"host.time.set nan", "the time needs a finite number of seconds, not nan"},
        {"host.channel.set mask001 label {a\0b}"s, zeroByte},
        {"host.channel.key mask001 label 2 {a\0b}"s, zeroByte},
        {"host.item.new mask {a\0b}"s, "a scene file cannot hold this name: it holds a zero byte"},
        {"item.channel label {a\0b} item:mask001"s, ""},
        {"!channel.create {a\0b} float item:mask001"s, ""},
        {"host.clip.image videoStill001 {" + grey + "\0x}"s, "the path holds a zero byte"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.line);
        const std::string before = saved();
        out.str("");
        EXPECT_EQ(run({r.line, "host.expect.result 0x80000003"}), 0) << out.str();
        if (!r.reason.empty()) {
            EXPECT_TRUE(printed("  because " + r.reason)) << out.str();
        }
        EXPECT_EQ(saved(), before) << "nothing changed";
    }
    EXPECT_EQ(host->selection().time(), 0.0);
    // The file itself is a still's image.
    EXPECT_EQ(run({"host.clip.image videoStill001 {" + grey + "}"}), 0) << out.str();

    // Keys and values that are not finite numbers, and a key set at the current time.
    const char* kept[] = {"host.channel.key mask001 amount 2 inf", "host.channel.key mask001 amount 3 -inf",
        "host.channel.key mask001 amount 4 nan", "host.channel.set mask001 amount nan action:setup",
        "host.time.set 5", "item.channel amount 7 item:mask001"};
    for (const char* line : kept) {
        SCOPED_TRACE(line);
        EXPECT_EQ(run({line}), 0) << out.str();
        saved();
    }
    const zolt::Item* mask = host->currentScene()->findItem("mask001");
    ASSERT_NE(mask, nullptr);
    const zolt::Channel& amount = *mask->channel(mask->channelIndex("amount"));
    EXPECT_EQ(amount.keys().size(), 5u);
    EXPECT_EQ(amount.keys().count(5.0), 1u);
    std::string reason;
    const std::string text = saved();
    zolt::Ref<zolt::Scene> reloaded = zolt::SceneFile::read(*host, text, reason);
    ASSERT_TRUE(reloaded) << reason;
    std::string again;
    EXPECT_TRUE(zolt::SceneFile::write(*reloaded, again, reason)) << reason;
    EXPECT_EQ(again, text) << "the values come back as they were";
}

// A path with a zero byte names no file: the system would take the path cut there, so
// that saving {notes.txt\0.zscene} would replace notes.txt. Host commands refuse such a
// path with its reason, and write, read or set nothing.
TEST_F(ScriptControls, PathsWithAZeroByteAreRefusedAndTouchNoFile)
{
    using namespace std::string_literals;
    std::string folder = ::testing::TempDir() + "zero-byte-paths-XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const RemovedAtEnd removed{folder};
    const std::string notes = folder + "/notes.txt";
    std::ofstream(notes) << "the user's notes";
    const std::string scene = folder + "/z.zscene";
    ASSERT_EQ(run({"host.scene.save {" + scene + "}"}), 0) << out.str();
    ASSERT_EQ(run({"host.item.new mask"}), 0);
    auto files = [&] { return namesInFolder(folder); };
    const std::vector<std::string> filesBefore = files();

    const std::string lines[] = {
        "host.scene.save {" + notes + "\0.zscene}"s,
        "host.scene.save {" + folder + "/cut\0.zscene}"s,
        "host.scene.load {" + scene + "\0x}"s,
        "host.alias {zero:} {" + folder + "\0x}"s,
        "host.alias {ze\0ro:} {"s + folder + "}",
        "host.alias {zero\0:} {"s + folder + "}",
        "host.alias {zero\0:}"s,
        "host.expect.file {" + notes + "\0x}"s,
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        const zolt::Scene* current = host->currentScene();
        out.str("");
        EXPECT_EQ(run({line, "host.expect.result 0x80000003"}), 0) << out.str();
        EXPECT_TRUE(printed("  because the path holds a zero byte")) << out.str();
        EXPECT_EQ(host->currentScene(), current) << "no scene was loaded";
        EXPECT_NE(host->currentScene()->findItem("mask001"), nullptr);
        EXPECT_EQ(files(), filesBefore) << "no file was written";
        std::stringstream text;
        text << std::ifstream(notes).rdbuf();
        EXPECT_EQ(text.str(), "the user's notes");
        std::string resolved;
        EXPECT_FALSE(host->aliases().resolve("zero:x", resolved)) << "no alias was set";
        EXPECT_FALSE(host->aliases().resolve("zero\0:x"s, resolved)) << "no alias was set";
    }
}

TEST_F(ScriptControls, MessageAndLogExpectationsReadOnInOrder)
{
    zolt::Message first, second;
    first.setMessage("parvex.item", 1002);
    first.setArgument(1, zolt::Value::string("/a/b.pvxar"));
    second.setCode(ZTRC_FAILED);
    second.setMessage("parvex.item", 1009);
    host->dialogs().openMessage(first, host->messageTables().format(first), "Parvex Error", "", "");
    host->dialogs().recordCommandMessage(second, host->messageTables().format(second));
    CZtLogMessage("vdl-pvx").Message(0x80000007u, "parvex", "bake", "no folder");

    const struct {
        const char* line;
        int failures;
    } steps[] = {
        {"host.expect.message parvex.item 1009 code:0x80000000", 0},
        {"host.expect.message parvex.item 1002", 1}, // read on after the match: 1002 came before
        {"host.expect.message none", 0},
        {"host.expect.log vdl-pvx {parvex: bake} type:0x80000007 sub:{no folder}", 0},
        {"host.expect.log vdl-pvx", 0},
        {"host.expect.log vdl-pvx {parvex: bake}", 1},
        {"host.expect.message parvex.item", 1},
        {"host.expect.message parvex.item x", 1},
        {"host.expect.log", 1},
    };
    for (const auto& s : steps)
        EXPECT_EQ(run({s.line}), s.failures) << s.line;

    host->dialogs().recordCommandMessage(first, "");
    EXPECT_EQ(run({"host.expect.message parvex.item 1002 {/a/other.pvxar}"}), 1) << "other arguments";
    EXPECT_EQ(run({"host.expect.message parvex.item 1002 code:0 {/a/b.pvxar}"}), 0);
}

TEST_F(ScriptControls, LogExpectationsReadOnWhileTheLogForgetsOldEntries)
{
    host->log().setLimit(3);
    auto write = [&](const std::string& text) { CZtLogMessage("vdl-pvx").Message(1, text.c_str(), "", ""); };
    write("a");
    write("b");
    EXPECT_EQ(run({"host.expect.log vdl-pvx b"}), 0);
    // Four more: "a", "b" and "c" are forgotten, "d" "e" "f" kept; only what came after "b" counts.
    for (const char* text : {"c", "d", "e", "f"})
        write(text);
    const struct {
        const char* line;
        int failures;
    } steps[] = {
        {"host.expect.log vdl-pvx b", 1},
        {"host.expect.log vdl-pvx e", 0},
        {"host.expect.log vdl-pvx d", 1}, // read on after the match: "d" came before
        {"host.expect.log vdl-pvx f", 0},
        {"host.expect.log vdl-pvx", 0},
    };
    for (const auto& s : steps)
        EXPECT_EQ(run({s.line}), s.failures) << s.line;
    write("g");
    EXPECT_EQ(run({"host.expect.log vdl-pvx"}), 1) << "one entry written since";
}

TEST_F(ScriptControls, MessageExpectationsReadOnWhileTheRecordForgetsOldDialogs)
{
    host->dialogs().setLimit(3);
    auto show = [&](const std::string& argument) {
        zolt::Message message;
        message.setMessage("parvex.item", 1002);
        message.setArgument(1, zolt::Value::string(argument));
        host->dialogs().recordCommandMessage(message, "");
    };
    show("a");
    show("b");
    EXPECT_EQ(run({"host.expect.message parvex.item 1002 b"}), 0);
    // Four more: "a", "b" and "c" are forgotten, "d" "e" "f" kept; only what came after "b" counts.
    for (const char* argument : {"c", "d", "e", "f"})
        show(argument);
    ASSERT_EQ(host->dialogs().shown().size(), 3u);
    const struct {
        const char* line;
        int failures;
    } steps[] = {
        {"host.expect.message parvex.item 1002 b", 1},
        {"host.expect.message parvex.item 1002 e", 0},
        {"host.expect.message parvex.item 1002 d", 1}, // read on after the match: "d" came before
        {"host.expect.message parvex.item 1002 f", 0},
        {"host.expect.message none", 0},
    };
    for (const auto& s : steps)
        EXPECT_EQ(run({s.line}), s.failures) << s.line;
    show("g");
    EXPECT_EQ(run({"host.expect.message none"}), 1) << "one message shown since";
    // Records cleared count as read past: only what comes after them is new.
    show("h");
    host->dialogs().clearShown();
    show("i");
    EXPECT_EQ(run({"host.expect.message parvex.item 1002 i"}), 0);
}

TEST_F(ScriptControls, PluginMessagesReadAsTexts)
{
    zolt::Message about;
    about.setMessage("parvex.item", 1007);
    const zolt::Value args[] = {zolt::Value::string("cpu"), zolt::Value::integer(1), zolt::Value::integer(0),
        zolt::Value::integer(5), zolt::Value::string("linux"), zolt::Value::integer(42), zolt::Value::string("x64")};
    for (int i = 0; i < 7; ++i)
        about.setArgument(i + 1, args[i]);
    EXPECT_EQ(host->messageTables().format(about), "Parvex engine cpu 1.0.5, linux, build 42, x64");
    // The failures that name a file carry it and the system's reason.
    zolt::Message bake;
    bake.setMessage("parvex.item", 1009);
    bake.setArgument(1, zolt::Value::string("/out/Bricks_normal.tga: Is a directory"));
    EXPECT_EQ(host->messageTables().format(bake),
        "The outputs could not be baked to disk: /out/Bricks_normal.tga: Is a directory");
    zolt::Message unreadable;
    unreadable.setMessage("parvex.item", 1012);
    unreadable.setArgument(1, zolt::Value::string("/in/bricks.pvxar"));
    unreadable.setArgument(2, zolt::Value::string("Permission denied"));
    EXPECT_EQ(host->messageTables().format(unreadable),
        "The Parvex file /in/bricks.pvxar cannot be read: Permission denied.");
    std::string text;
    for (unsigned id : {1001u, 1002u, 1005u, 1006u, 1007u, 1008u, 1009u, 1010u, 1011u, 1012u})
        EXPECT_TRUE(host->messageTables().lookup("parvex.item", id, text)) << id;
    for (unsigned id : {1003u, 1004u})
        EXPECT_FALSE(host->messageTables().lookup("parvex.item", id, text)) << id;
}

// A form line's group mark is taken off, so that every control runs as the command it
// shows; a mark without a command after it, or braces that belong to the command, stay.
TEST(FormLines, GroupMarksComeOffTheCommand)
{
    const struct {
        const char* line;
        const char* command;
        char mark;
    } cases[] = {
        {"{ item.channel tiling.X ? item:Parvex001", "item.channel tiling.X ? item:Parvex001", '{'},
        {"} item.channel tiling.Y ? item:Parvex001", "item.channel tiling.Y ? item:Parvex001", '}'},
        {"item.channel tiling ? item:Parvex001", "item.channel tiling ? item:Parvex001", 0},
        {"- Outputs", "- Outputs", 0},
        {"{Parvex001} ?", "{Parvex001} ?", 0},
        {"{ ", "{ ", 0},
        {"", "", 0},
    };
    for (const auto& c : cases) {
        char mark = 'x';
        EXPECT_EQ(FormLineCommand(c.line, &mark), c.command) << c.line;
        EXPECT_EQ(mark, c.mark) << c.line;
    }
}

} // namespace
