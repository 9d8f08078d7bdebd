// Scene files with the test module: object channels made from the value server their
// storage type names and stored through its stream write and read, a golden round
// trip of the item tree and channel listings, and the calls a load makes, in order.

#include "ModuleFixture.h"

#include <cstdio>

#include "SceneProbe.h"
#include "zolt/core/SceneFile.h"
#include "zolt/server/Value.h"

using sceneprobe::channelListing;
using sceneprobe::hostLine;
using sceneprobe::probeText;
using sceneprobe::setProbe;

namespace {

// Fixture adding temp-dir file paths, a host line that must succeed, and one shared scene for the
// save and load tests.
class SceneLoad : public ModuleFixture {
protected:
    std::string path(const char* name) { return ::testing::TempDir() + name; }

    // Runs a line that must succeed.
    std::string ok(const std::string& line)
    {
        ZtResult rc = ZTRC_FAILED;
        std::string out = hostLine(*host, line, &rc);
        // A failed line reports the line itself and everything it printed.
        EXPECT_EQ(rc, ZT_OK) << line << "\n" << out;
        return out;
    }

    // A scene of a clip before a material item, user channels with keys, links.
    void fillScene()
    {
        // Creation order fixes the names and the load order the later tests check: ValueClip001
        // captioned "First clip", TestThing001, then ValueClip002.
        newScene();
        ok("host.item.new ValueClip {First clip}");
        ok("host.item.new TestThing");
        ok("host.item.new ValueClip");
        ok("host.channel.set ValueClip001 probeCount 5");
        ok("host.channel.set TestThing001 testLabel {a label with\nline break}");
        CZtUser_CommandService service;
        // The user channel "size" is a vecXY integer channel on TestThing001, limited to 0..12
        // with default 8 and user name "Size".
        ASSERT_EQ(service.ExecuteArgString(0xFFFFFFFFu, 0,
                      "!channel.create \"size\" integer vecXY false useMin:true min:0 useMax:true max:12 default:8 "
                      "item:TestThing001 username:\"Size\""),
            ZT_OK);
        // size.Y gets a key at time 0.5 and, below, size.X a key of 3 at time 2.0, so the listing
        // carries keys on both components.
        ok("host.channel.set TestThing001 size.Y 11 time:0.5");
        ASSERT_EQ(scene->setChannelKey(*scene->findItem("TestThing001"), scene->findItem("TestThing001")->channelIndex("size.X"), 2.0,
                      zolt::Value::integer(3)),
            ZT_OK);
        // Both clips link as source to TestThing001, ValueClip002 first.
        ok("host.link source ValueClip002 TestThing001");
        ok("host.link source ValueClip001 TestThing001");
        ok("host.link parent TestThing001 polyRender001");
        // Five bytes; their stored block is what the "block cut" case edits.
        ASSERT_TRUE(setProbe(*scene->findItem("ValueClip001"), "probeData", "00ff7f8000"));
    }
};

} // namespace

TEST_F(SceneLoad, ObjectChannelsHoldTheValueServerTheirStorageNames)
{
    newScene();
    zolt::Item& a = make("ValueClip");
    zolt::Item& b = make("ValueClip");
    const zolt::ChannelDef& def = a.channel(a.channelIndex("probeData"))->def();
    // The storage name is the server name behind a "+", and the channel is internal.
    EXPECT_EQ(def.storage, "+test.ProbeValue");
    EXPECT_TRUE(def.internal);
    // Each item its own value, of the server "test.ProbeValue", read by the module as
    // the plug-in reads one (channel read, then CastServer).
    ASSERT_TRUE(setProbe(a, "probeData", "0102"));
    EXPECT_EQ(probeText(a, "probeData"), "0102");
    // b holds its own empty value, whose hex is the empty string rather than "(none)".
    EXPECT_EQ(probeText(b, "probeData"), "");
    // Creating the clip recorded its add once, with a count of 0 and empty data.
    EXPECT_EQ(countOf("clip add ValueClip001 count=0 data="), 1);
}

TEST_F(SceneLoad, ObjectValuesComeBackByteForByte)
{
    newScene();
    zolt::Item& a = make("ValueClip");
    std::vector<std::uint8_t> all;
    // All 256 byte values, from 255 down to 0, so every byte must survive the stream write and
    // read.
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<std::uint8_t>(255 - i));
    const std::string hex = zolt::SceneFile::encodeBlock(all);
    ASSERT_TRUE(setProbe(a, "probeData", hex));

    const std::string file = path("object-values.zscene");
    ok("host.scene.save " + zt::Quote(file));
    ok("host.scene.load " + zt::Quote(file));
    zolt::Scene* loaded = host->currentScene();
    // A load makes a new current scene instead of reusing the one that was saved.
    ASSERT_NE(loaded, scene.get());
    EXPECT_EQ(probeText(*loaded->findItem("ValueClip001"), "probeData"), hex);

    // A value whose stream write fails refuses the save; the file stays as it was.
    ASSERT_TRUE(setProbe(*loaded->findItem("ValueClip001"), "probeData", zolt::SceneFile::encodeBlock({'n', 'o', '-', 's', 'a', 'v', 'e'})));
    ZtResult rc = ZT_OK;
    const std::string out = hostLine(*host, "host.scene.save " + zt::Quote(file), &rc);
    EXPECT_EQ(rc, ZTRC_FAILED);
    EXPECT_NE(out.find("could not be written"), std::string::npos) << out;
    // Reloading gives back the first bytes, which shows the refused save left the file as it was.
    ok("host.scene.load " + zt::Quote(file));
    EXPECT_EQ(probeText(*host->currentScene()->findItem("ValueClip001"), "probeData"), hex);
    std::remove(file.c_str());
}

TEST_F(SceneLoad, RoundTripKeepsTreeAndChannelListings)
{
    fillScene();
    const std::string tree = ok("host.tree");
    const std::string listing = channelListing(*host, *scene);
    // These checks ensure the outputs compared after the load contain the caption, the link and
    // the size.Y limits, so two empty outputs cannot pass.
    ASSERT_NE(tree.find("ValueClip001 ValueClip \"First clip\" source->TestThing001"), std::string::npos) << tree;
    ASSERT_NE(listing.find("size.Y integer storage= user=Size internal=0 limits=1:0/1:12 default=8 vector=size/vecXY/1"),
        std::string::npos)
        << listing;

    const std::string file = path("round-trip.zscene");
    ok("host.scene.save " + zt::Quote(file));
    ok("host.scene.load " + zt::Quote(file));
    ASSERT_NE(host->currentScene(), scene.get());
    EXPECT_EQ(ok("host.tree"), tree);
    EXPECT_EQ(channelListing(*host, *host->currentScene()), listing);
    std::remove(file.c_str());
}

TEST_F(SceneLoad, PostLoadThenAfterLoadMaterialsBeforeClipsWithoutAddNotifications)
{
    fillScene();
    const std::string file = path("post-load.zscene");
    ok("host.scene.save " + zt::Quote(file));

    for (int load = 1; load <= 2; ++load) {
        clearEvents();
        ok("host.scene.load " + zt::Quote(file));
        // Each load adds a scene: the one from fillScene plus one per load, 2 after the first load
        // and 3 after the second.
        EXPECT_EQ(host->scenes().size(), static_cast<size_t>(1 + load));
        // The clip's package comes first (its item does), each package once.
        EXPECT_TRUE(inOrder({"initialize ValueClip001", "initialize TestThing001", "initialize ValueClip002",
            "clip post load", "post load", "after load TestThing001", "after load ValueClip001",
            "after load ValueClip002"}))
            << testing::PrintToString(events());
        EXPECT_EQ(countOf("post load"), 1);
        EXPECT_EQ(countOf("clip post load"), 1);
        // A load sends no item-add, clip-add or channel notifications of its own.
        for (const std::string& e : events()) {
            EXPECT_NE(e.rfind("add ", 0), 0u) << e;
            EXPECT_NE(e.rfind("clip add", 0), 0u) << e;
            EXPECT_NE(e.rfind("channel ", 0), 0u) << e;
        }
    }
    // Edits after the load are heard again.
    clearEvents();
    ok("host.channel.set ValueClip001 probeCount 6");
    // The edit after the load must be recorded exactly once.
    EXPECT_EQ(countOf("channel edit ValueClip001 probeCount"), 1);
    std::remove(file.c_str());
}

TEST_F(SceneLoad, RefusedFilesLeaveTheSceneAndCallNothing)
{
    fillScene();
    const std::string file = path("refused.zscene");
    ok("host.scene.save " + zt::Quote(file));
    std::string text;
    {
        std::FILE* f = std::fopen(file.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char buf[4096];
        // The saved file is read whole in 4096-byte pieces.
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            text.append(buf, n);
        std::fclose(f);
    }
    const std::string tree = ok("host.tree");
    const struct {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"truncated", text.substr(0, text.size() / 2), "malformed XML"},
        {"block cut", [&] {
             // Replaces the eight hex digits after block=" (seven characters), which announce the
             // five probe bytes, with a length of nine, so the block ends before its length; a
             // missing anchor gives an empty text.
             std::string t = text;
             const size_t at = t.find("block=\"05000000");
             return at == std::string::npos ? std::string() : t.replace(at + 7, 8, "09000000");
         }(), "refused its stored value"},
        {"unknown type", [&] {
             std::string t = text;
             // The 16 characters of type="TestThing" become type="Teapot", an item type the host
             // does not know.
             const size_t at = t.find("type=\"TestThing\"");
             return at == std::string::npos ? std::string() : t.replace(at, 16, "type=\"Teapot\"");
         }(), "unknown item type Teapot"},
    };
    // Each case overwrites the same file and must fail with its reason, while the current scene,
    // its tree and the record of post-load calls stay untouched.
    for (const auto& c : cases) {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(c.text.data(), 1, c.text.size(), f);
        std::fclose(f);
        clearEvents();
        ZtResult rc = ZT_OK;
        const std::string out = hostLine(*host, "host.scene.load " + zt::Quote(file), &rc);
        EXPECT_EQ(rc, ZTRC_FAILED) << c.name;
        EXPECT_NE(out.find(c.reason), std::string::npos) << c.name << ": " << out;
        EXPECT_EQ(host->currentScene(), scene.get()) << c.name;
        EXPECT_EQ(ok("host.tree"), tree) << c.name;
        EXPECT_EQ(countOf("post load"), 0) << c.name;
        for (const std::string& e : events())
            EXPECT_EQ(e.find("after load"), std::string::npos) << c.name << ": " << e;
    }
    std::remove(file.c_str());
}
