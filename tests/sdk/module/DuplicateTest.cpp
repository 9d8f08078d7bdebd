// Duplicating and deleting items as a user does: the copy carries every channel
// definition and value before listeners hear of it; a deleted item is heard of while
// it still has its channels, then its instance is doomed and cleaned up.

#include "ModuleFixture.h"

#include <sstream>

#include "SceneProbe.h"

using sceneprobe::channelListing;
using sceneprobe::hostLine;
using sceneprobe::probeText;
using sceneprobe::setProbe;

namespace {

class Duplicate : public ModuleFixture {
protected:
    std::string ok(const std::string& line)
    {
        ZtResult rc = ZTRC_FAILED;
        std::string out = hostLine(*host, line, &rc);
        EXPECT_EQ(rc, ZT_OK) << line << "\n" << out;
        return out;
    }
    // The listing of one item's channels: the indented lines after its own line.
    std::string channelsOf(const std::string& identity)
    {
        std::istringstream all(channelListing(*host, *scene));
        std::string lines;
        bool inside = false;
        for (std::string line; std::getline(all, line);) {
            if (line.rfind("  ", 0) != 0)
                inside = line.rfind(identity + " ", 0) == 0;
            else if (inside)
                lines += line + "\n";
        }
        return lines;
    }
};

} // namespace

TEST_F(Duplicate, CopyCarriesEveryChannelBeforeListenersHear)
{
    newScene();
    ok("host.item.new ValueClip Clip");
    ok("host.item.new ValueClip Other");
    ok("host.link parent ValueClip001 polyRender001");
    ok("host.link parent ValueClip002 polyRender001");
    ok("host.channel.set ValueClip001 probeCount 7");
    zolt::Item& source = *scene->findItem("ValueClip001");
    ASSERT_TRUE(setProbe(source, "probeData", "0a0b00"));
    CZtUser_CommandService service;
    ASSERT_EQ(service.ExecuteArgString(0xFFFFFFFFu, 0, "!channel.create \"gain\" float default:0.5 item:ValueClip001"),
        ZT_OK);
    ok("host.channel.set ValueClip001 gain 2.5");

    clearEvents();
    const std::string out = ok("host.item.duplicate ValueClip001");
    EXPECT_EQ(out, "item ValueClip003 ValueClip name:\"Clip (2)\"\n");
    EXPECT_TRUE(inOrder({"initialize ValueClip003", "add ValueClip003"})) << testing::PrintToString(events());
    // The package's listener reads the copied values when it hears of the copy.
    EXPECT_EQ(countOf("clip add ValueClip003 count=7 data=0a0b00"), 1) << testing::PrintToString(events());
    EXPECT_EQ(countOf("add ValueClip001"), 0);

    EXPECT_EQ(channelsOf("ValueClip003"), channelsOf("ValueClip001"));
    EXPECT_NE(channelsOf("ValueClip003").find("gain float"), std::string::npos);
    // The copy's object value is its own.
    zolt::Item& copy = *scene->findItem("ValueClip003");
    ASSERT_TRUE(setProbe(copy, "probeData", "ff"));
    EXPECT_EQ(probeText(source, "probeData"), "0a0b00");
    // Placed right after the item it was copied from.
    zolt::ItemGraph& parents = *scene->graph("parent");
    zolt::Item& render = *scene->findItem("polyRender001");
    ASSERT_EQ(parents.reverseCount(render), 5);
    EXPECT_EQ(parents.reverse(render, 3), &copy);
    EXPECT_EQ(parents.reverse(render, 2), &source);
}

TEST_F(Duplicate, DeleteIsHeardWhileTheItemHasItsChannels)
{
    newScene();
    ok("host.item.new ValueClip");
    ok("host.channel.set ValueClip001 probeCount 4");
    ok("host.link source ValueClip001 polyRender001");
    clearEvents();
    EXPECT_EQ(ok("host.item.delete ValueClip001"), "deleted ValueClip001\n");
    EXPECT_TRUE(inOrder({"remove ValueClip001", "clip remove ValueClip001 count=4 data=", "doomed ValueClip001",
        "cleanup ValueClip001"}))
        << testing::PrintToString(events());
    EXPECT_EQ(scene->findItem("ValueClip001"), nullptr);
    EXPECT_EQ(scene->graph("source")->reverseCount(*scene->findItem("polyRender001")), 0);

    ZtResult rc = ZT_OK;
    const std::string again = hostLine(*host, "host.item.delete ValueClip001", &rc);
    EXPECT_EQ(rc, ZTRC_NOTFOUND);
    EXPECT_NE(again.find("no item ValueClip001"), std::string::npos) << again;
    hostLine(*host, "host.item.duplicate ValueClip001", &rc);
    EXPECT_EQ(rc, ZTRC_NOTFOUND);
}
