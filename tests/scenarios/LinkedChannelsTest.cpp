// Linked channels through zolt's script lines: a scene loads back with exactly the
// values, keys and links it was saved with, whatever was written into driven channels;
// a link or write that cannot be made is refused with its reason and changes nothing.

#include <stdlib.h>

#include <string>
#include <vector>

#include "ScriptFixture.h"
#include "zolt/core/SceneFile.h"

namespace {

class LinkedChannels : public ScriptFixture {
protected:
    // ScriptFixture::SetUp runs first, so the host exists. Each test then gets its own mkdtemp
    // folder.
    void SetUp() override
    {
        ScriptFixture::SetUp();
        folder = ::testing::TempDir() + "linked-channels-XXXXXX";
        // mkdtemp overwrites the XXXXXX inside folder's own buffer, so folder holds the real name
        // afterwards. A failure here stops the test before its body runs.
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        // The path is handed to RemovedAtEnd only once the folder exists.
        removed.path = folder;
    }

    // A new current scene with one item, mask001, and its channels f, g, h (float),
    // i (integer) and s (string).
    void freshScene()
    {
        // Starting with host.scene.new gives every case a new, empty current scene. That is why
        // the mask is always mask001.
        ASSERT_EQ(run({"host.scene.new", "host.item.new mask", "!channel.create f float item:mask001",
                      "!channel.create g float item:mask001", "!channel.create h float item:mask001",
                      "!channel.create i integer item:mask001", "!channel.create s string item:mask001"}),
            0)
            << out.str();
    }
    // The lines that make DRIVER drive DRIVEN, for a line "link DRIVER DRIVEN".
    static std::vector<std::string> expand(const std::vector<std::string>& lines)
    {
        std::vector<std::string> out;
        for (const std::string& line : lines) {
            // rfind at 0 is a starts-with test; other lines pass through unchanged.
            if (line.rfind("link ", 0) != 0) {
                out.push_back(line);
                continue;
            }
            // For "link f g", blank is 6, the driver is substr(5, 1) = "f" and the driven is
            // substr(7) = "g". Selecting the driver first and then adding the driven makes the
            // first selected channel the driver.
            const size_t blank = line.find(' ', 5);
            out.push_back("select.channel {mask001:" + line.substr(5, blank - 5) + "} set");
            out.push_back("select.channel {mask001:" + line.substr(blank + 1) + "} add");
            out.push_back("channel.link toggle");
        }
        return out;
    }
    // The current scene as a scene file holds it: every value, key and link.
    std::string sceneText()
    {
        std::string text, reason;
        // The written text holds every value, key and link, so equal texts show that two scenes
        // hold the same state.
        EXPECT_TRUE(zolt::SceneFile::write(*host->currentScene(), text, reason)) << reason;
        return text;
    }

    std::string folder;
    RemovedAtEnd removed;
};

TEST_F(LinkedChannels, ASceneLoadsBackWithTheValuesKeysAndLinksItWasSavedWith)
{
    const struct {
        const char* name;
        // Edits pass through expand, so they may contain link lines.
        std::vector<std::string> edits;    // each answers 0
        std::vector<std::string> afterLoad; // each holds after the load
    } cases[] = {
        {"a keyed driver written at another time",
            {"host.channel.key mask001 f 0 1", "link f i", "host.channel.set mask001 f 8 time:4",
                "host.channel.expect mask001 i 8"},
            {"host.channel.expect mask001 i 8", "host.channel.expect mask001 f 1 time:0",
                "host.channel.expect mask001 f 8 time:4"}},
        {"a driven channel written directly", {"host.channel.set mask001 f 3", "link f g", "host.channel.set mask001 g 5"},
            {"host.channel.expect mask001 g 5", "host.channel.expect mask001 f 3"}},
        {"a chain through a driven channel written directly",
            {"host.channel.set mask001 f 1e10", "link f g", "host.channel.set mask001 g 0", "link g i"},
            {"host.channel.expect mask001 f 1e10", "host.channel.expect mask001 g 0", "host.channel.expect mask001 i 0"}},
        {"a keyed driven channel",
            {"host.channel.set mask001 f 3", "host.channel.key mask001 g 2 5", "link f g",
                "host.channel.expect mask001 g 3 time:0"},
            {"host.channel.expect mask001 g 3 time:0", "host.channel.expect mask001 g 5 time:2"}},
        {"a driver keyed to infinity",
            {"host.channel.key mask001 f 0 2", "link f i", "host.channel.key mask001 f 5 inf", "link f g",
                "host.channel.expect mask001 g 2", "host.channel.key mask001 f 5 -inf"},
            {"host.channel.expect mask001 f 2 time:0", "host.channel.expect mask001 g 2",
                "host.channel.expect mask001 i 2"}},
    };
    const std::string file = folder + "/linked.zscene";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshScene();
        out.str("");
        EXPECT_EQ(run(expand(c.edits)), 0) << out.str();
        // Taken before the save: the loaded scene must give back exactly this text, including
        // values written directly into driven channels.
        const std::string saved = sceneText();
        // Kept to show that the load replaced the scene rather than editing it in place.
        const zolt::Scene* before = host->currentScene();
        const size_t links = before->channelLinks().size();
        EXPECT_EQ(run({"host.scene.save {" + file + "}", "host.scene.load {" + file + "}"}), 0) << out.str();
        ASSERT_NE(host->currentScene(), before) << "the load made a new scene";
        EXPECT_EQ(host->currentScene()->channelLinks().size(), links);
        EXPECT_EQ(sceneText(), saved);
        // Evaluated values on the loaded scene. In the first case, f is keyed to 1 at time 0 and
        // set to 8 at time 4, so i, which f drives, must still read 8.
        EXPECT_EQ(run(c.afterLoad), 0) << out.str();
    }
}

TEST_F(LinkedChannels, RefusedLinksAndWritesSayWhyAndChangeNothing)
{
    const struct {
        std::vector<std::string> setup;
        // Expected codes: 0x80000003 for a kind mismatch, a value a driven channel cannot hold, or
        // a loop; 0x80000000 when fewer than two distinct channels are selected (f selected twice
        // counts once).
        std::string line;
        const char* code;
        std::string reason;
    } cases[] = {
        {{"select.channel {mask001:s} set", "select.channel {mask001:i} add"}, "channel.link toggle", "0x80000003",
            "the kinds do not match: mask001 s is string, mask001 i is integer"},
        {{"host.channel.set mask001 f 1e10", "select.channel {mask001:f} set", "select.channel {mask001:i} add"},
            "channel.link toggle", "0x80000003",
            "the link writes the value of mask001 f at time 0 into mask001 i: mask001 i (integer) cannot hold 1e+10"},
        {{"host.channel.set mask001 f 1e10", "link g i", "select.channel {mask001:f} set",
             "select.channel {mask001:g} add"},
            "channel.link toggle", "0x80000003",
            "the link writes the value of mask001 f at time 0 into mask001 g: the driven channel mask001 i (integer) "
            "cannot hold 1e+10 at time 0"},
        {{"link f g", "select.channel {mask001:g} set", "select.channel {mask001:f} add"}, "channel.link toggle",
            "0x80000003", "the link would make a loop: mask001 f drives mask001 g already"},
        {{"link f g", "link g h", "select.channel {mask001:h} set", "select.channel {mask001:f} add"},
            "channel.link toggle", "0x80000003", "the link would make a loop: mask001 f drives mask001 h already"},
        {{"select.channel {mask001:f} set", "select.channel {mask001:f} add"}, "channel.link toggle", "0x80000000",
            "channel.link needs two selected channels or more: the driver first"},
        {{"link f i"}, "host.channel.set mask001 f 1e10 time:3", "0x80000003",
            "the channel refused the value: the driven channel mask001 i (integer) cannot hold 1e+10 at time 3"},
        {{"host.channel.key mask001 f 0 1", "link f g", "link g i"}, "host.channel.set mask001 f -2e10 time:4",
            "0x80000003",
            "the channel refused the value: the driven channel mask001 i (integer) cannot hold -2e+10 at time 4"},
        {{"link f i"}, "host.channel.set mask001 f 1e10 action:setup", "0x80000003",
            "the channel refused the value: the driven channel mask001 i (integer) cannot hold 1e+10 in the setup "
            "action"},
        {{"link f i"}, "item.channel f 1e10 item:mask001", "0x80000003",
            "the channel refused the value: the driven channel mask001 i (integer) cannot hold 1e+10 at time 0"},
        {{"host.channel.key mask001 f 0 1", "link f g", "link g i", "host.time.set 2.5"},
            "item.channel f -2e10 item:mask001", "0x80000003",
            "the channel refused the value: the driven channel mask001 i (integer) cannot hold -2e+10 at time 2.5"},
    };
    for (const auto& c : cases) {
        // The trace adds the count of setup lines, because the same refused line appears in
        // several cases.
        SCOPED_TRACE(c.line + " after " + std::to_string(c.setup.size()) + " lines");
        freshScene();
        // Setup must run clean, so any refusal seen afterwards comes from the line under test.
        ASSERT_EQ(run(expand(c.setup)), 0) << out.str();
        const std::string before = sceneText();
        out.str("");
        // run returns the number of failed expectations. host.expect.result checks the line before
        // it, so 0 means that line answered the given code.
        EXPECT_EQ(run({c.line, std::string("host.expect.result ") + c.code}), 0) << out.str();
        EXPECT_TRUE(printed("  because " + c.reason)) << out.str();
        // An unchanged text shows that the refusal left every value, key and link as it was,
        // including values that would have been written down a chain.
        EXPECT_EQ(sceneText(), before) << "nothing changed";
    }
}

// channel.link toggle: for each other selected channel, removes the link from the first
// when there is one, else makes it; a channel selected again counts once, at the place of
// its last selection.
TEST_F(LinkedChannels, ToggleRemovesTheLinksThatExistAndMakesTheOthers)
{
    const struct {
        std::vector<std::string> lines;
        // One " DRIVER>DRIVEN" per link, each with a leading blank; empty when there are none.
        std::string links; // DRIVER>DRIVEN each, after the lines
    } cases[] = {
        {{"link f g", "link f g"}, ""},
        {{"link f g", "select.channel {mask001:f} set", "select.channel {mask001:g} add",
             "select.channel {mask001:h} add", "channel.link toggle"},
            " f>h"},
        {{"select.channel {mask001:f} set", "select.channel {mask001:g} add", "select.channel {mask001:f} add",
             "channel.link toggle"},
            " g>f"},
        {{"select.channel {mask001:f} set", "select.channel {mask001:g} add", "select.channel {mask001:g} add",
             "channel.link toggle"},
            " f>g"},
    };
    // Running "link f g" twice makes the link and then removes it. With f, g, h selected while f>g
    // exists, g's link is removed and f>h is made. Selecting f, g, f puts f last, so g becomes the
    // driver. Selecting g twice counts once, leaving f>g.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.links);
        freshScene();
        EXPECT_EQ(run(expand(c.lines)), 0) << out.str();
        std::string links;
        // Links are listed in the order channelLinks() holds them; each name is read through its
        // channel index on the driver or driven item.
        for (const zolt::ChannelLink& l : host->currentScene()->channelLinks())
            links += " " + l.driver->channel(l.driverChannel)->def().name + ">"
                + l.driven->channel(l.drivenChannel)->def().name;
        EXPECT_EQ(links, c.links);
    }
}

} // namespace
