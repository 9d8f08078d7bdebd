// Channel reads and writes through the wrappers: layers, time, missing channels,
// conversions, channel links and what listeners hear.

#include "HostFixture.h"

#include <cmath>
#include <functional>
#include <limits>

#include "zolt/core/SceneFile.h"
#include "zolt/core/StillImageFilter.h"

namespace {

using zolt::Value;

struct Heard {
    std::string action;
    std::string item;
    std::string channel;
};

class Recorder : public zolt::SceneListener {
public:
    void itemAdded(zolt::Scene&, zolt::Item& item) override { added.push_back(item.identity()); }
    void itemRemoving(zolt::Scene& scene, zolt::Item& item) override
    {
        zolt::ItemGraph* g = scene.graph("parent");
        removing.push_back(item.identity() + (g && g->forward(item, 0) ? " (parented)" : ""));
    }
    void channelValue(zolt::Scene&, const std::string& action, zolt::Item& item, int channel) override
    {
        heard.push_back({action, item.identity(), item.channel(channel)->def().name});
    }
    std::vector<std::string> added;
    std::vector<std::string> removing;
    std::vector<Heard> heard;
};

class ChannelValue : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        mat = make("Parvex");
        clip = make("ParvexOutput");
        for (const CZtUser_Item* it : {&mat, &clip}) {
            run("!channel.create \"Vdl.Refresh\" integer item:" + it->GetIdentity());
            run("!channel.create \"amount\" float default:0.25 item:" + it->GetIdentity());
            run("!channel.create \"label\" string item:" + it->GetIdentity());
        }
        recorder = zolt::makeRef<Recorder>();
        host->addSceneListener(recorder);
    }

    CZtUser_Item mat;
    CZtUser_Item clip;
    zolt::Ref<Recorder> recorder;
};

TEST_F(ChannelValue, MissingChannelWriteDoesNothingAndReadFails)
{
    CZtUser_ChannelWrite w;
    ASSERT_TRUE(w.from(mat));
    int count = mat.raw()->channelCount();
    EXPECT_FALSE(w.Set(mat, "nothere", 3));
    EXPECT_FALSE(w.Set(mat, 9999, 3));
    EXPECT_TRUE(ZtFailed(w.Integer(mat, 9999, 3)));
    EXPECT_EQ(mat.raw()->channelCount(), count);
    EXPECT_TRUE(recorder->heard.empty());

    CZtUser_ChannelRead r;
    ASSERT_TRUE(r.from(mat));
    int v = 42;
    EXPECT_EQ(r.Integer(mat, 9999, &v), ZTRC_NOTFOUND);
    EXPECT_EQ(v, 42);
    std::string s = "kept";
    EXPECT_FALSE(r.GetString(mat, "nothere", s));
    EXPECT_EQ(s, "kept");
    EXPECT_EQ(r.IValue(mat, "nothere"), 0);
}

TEST_F(ChannelValue, LayersAndTimes)
{
    CZtUser_ChannelWrite edit, setup;
    ASSERT_TRUE(edit.from(mat, 0.0));
    ASSERT_TRUE(setup.setupFrom(mat));
    CZtUser_ChannelRead editRead, evalRead, setupRead;
    ASSERT_TRUE(editRead.from(mat));
    ASSERT_TRUE(evalRead.from(mat, 2.0));
    CZtUser_Scene sc(scene.get());
    ASSERT_TRUE(sc.Channels("setup", 0.0, setupRead));

    EXPECT_DOUBLE_EQ(evalRead.FValue(mat, "amount"), 0.25);
    ASSERT_TRUE(setup.Set(mat, "amount", 0.5));
    EXPECT_DOUBLE_EQ(editRead.FValue(mat, "amount"), 0.5) << "setup shows through while no edit value";
    ASSERT_TRUE(edit.Set(mat, "amount", 0.75));
    EXPECT_DOUBLE_EQ(editRead.FValue(mat, "amount"), 0.75);
    EXPECT_DOUBLE_EQ(setupRead.FValue(mat, "amount"), 0.5);
    EXPECT_DOUBLE_EQ(evalRead.FValue(mat, "amount"), 0.75);

    // Keys make the evaluated value depend on time; edit writes at a time set keys.
    int amount = mat.ChannelIndex("amount");
    ASSERT_EQ(scene->setChannelKey(*mat.raw(), amount, 0.0, Value::real(0.0)), ZT_OK);
    ASSERT_EQ(scene->setChannelKey(*mat.raw(), amount, 4.0, Value::real(1.0)), ZT_OK);
    const struct {
        double time;
        double value;
    } keys[] = {{-1.0, 0.0}, {0.0, 0.0}, {1.0, 0.25}, {2.0, 0.5}, {4.0, 1.0}, {9.0, 1.0}};
    for (const auto& k : keys) {
        CZtUser_ChannelRead at;
        ASSERT_TRUE(at.from(mat, k.time));
        EXPECT_DOUBLE_EQ(at.FValue(mat, "amount"), k.value) << "time " << k.time;
    }
    CZtUser_ChannelWrite atTwo;
    ASSERT_TRUE(atTwo.from(mat, 2.0));
    ASSERT_TRUE(atTwo.Set(mat, "amount", 3.0));
    CZtUser_ChannelRead r1, r3;
    r1.from(mat, 1.0);
    r3.from(mat, 3.0);
    EXPECT_DOUBLE_EQ(r1.FValue(mat, "amount"), 1.5);
    EXPECT_DOUBLE_EQ(r3.FValue(mat, "amount"), 2.0);

    // An "edit" read of an animated channel reads the keys, as the edit write set them.
    CZtUser_ChannelRead editAtTwo;
    ASSERT_TRUE(editAtTwo.set(scene.get(), "edit", 2.0));
    EXPECT_DOUBLE_EQ(editAtTwo.FValue(mat, "amount"), 3.0);
    EXPECT_DOUBLE_EQ(editRead.FValue(mat, "amount"), 0.0) << "the key at time 0";
    EXPECT_DOUBLE_EQ(setupRead.FValue(mat, "amount"), 0.5) << "setup keeps its own value";
}

// No scene file holds a key at a time that is not finite: keys at such times are refused,
// whether set as keys or written into an animated channel, and the scene still saves.
TEST_F(ChannelValue, KeysAtTimesThatAreNotFiniteAreRefused)
{
    const int amount = mat.ChannelIndex("amount");
    ASSERT_EQ(scene->setChannelKey(*mat.raw(), amount, 1.0, Value::real(0.5)), ZT_OK);
    const double inf = std::numeric_limits<double>::infinity();
    for (double time : {inf, -inf, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(time);
        EXPECT_EQ(scene->setChannelKey(*mat.raw(), amount, time, Value::real(2.0)), ZTRC_INVALIDARG);
        EXPECT_EQ(scene->writeChannel(*mat.raw(), amount, "edit", time, Value::real(2.0)), ZTRC_INVALIDARG);
        CZtUser_ChannelWrite atTime;
        ASSERT_TRUE(atTime.from(mat, time));
        EXPECT_FALSE(atTime.Set(mat, "amount", 2.0));
        ASSERT_EQ(mat.raw()->channel(amount)->keys().size(), 1u);
        EXPECT_EQ(mat.raw()->channel(amount)->keys().begin()->first, 1.0);

        // A value without a key at that time is no key: the setup layer, a channel that
        // is not animated.
        EXPECT_EQ(scene->writeChannel(*mat.raw(), amount, "setup", time, Value::real(0.75)), ZT_OK);
        EXPECT_TRUE(atTime.Set(mat, "label", "at any time"));
    }
    std::string text, reason;
    EXPECT_TRUE(zolt::SceneFile::write(*scene, text, reason)) << reason;
}

// A write goes on to the channels its channel drives, link after link: when one of them
// would not take it, the write is refused whole and no channel on the way changes.
TEST_F(ChannelValue, WritesThroughLinksAreRefusedWholeWhenADrivenChannelWouldNotTakeThem)
{
    CZtUser_Item last = make("Parvex");
    ASSERT_EQ(run("!channel.create amount float item:" + last.GetIdentity()), ZT_OK);
    ASSERT_EQ(run("!channel.create count integer item:" + last.GetIdentity()), ZT_OK);
    const int amount = mat.ChannelIndex("amount");
    const int clipAmount = clip.ChannelIndex("amount");
    const int lastAmount = last.ChannelIndex("amount");
    // mat amount drives clip amount, which drives last amount (animated) and last count.
    ASSERT_EQ(scene->linkChannels(*mat.raw(), amount, *clip.raw(), clipAmount), ZT_OK);
    ASSERT_EQ(scene->linkChannels(*clip.raw(), clipAmount, *last.raw(), lastAmount), ZT_OK);
    ASSERT_EQ(scene->linkChannels(*clip.raw(), clipAmount, *last.raw(), last.ChannelIndex("count")), ZT_OK);
    ASSERT_EQ(scene->setChannelKey(*last.raw(), lastAmount, 1.0, Value::real(0.5)), ZT_OK);

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* action;
        double time;
        double value;
        ZtResult rc;
    } writes[] = {
        {"edit", inf, 2.0, ZTRC_INVALIDARG}, // no scene file holds a key at such a time
        {"edit", -inf, 2.0, ZTRC_INVALIDARG},
        {"edit", nan, 2.0, ZTRC_INVALIDARG},
        {"", nan, 2.0, ZTRC_INVALIDARG}, // the evaluated layer is written as the edit layer
        {"edit", 1.0, 1e12, ZTRC_INVALIDARG}, // no integer holds it
        {"setup", nan, 0.75, ZT_OK},          // the setup layer sets no key
        {"edit", 2.0, 0.25, ZT_OK},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(std::string(w.action) + " at " + std::to_string(w.time) + ": " + std::to_string(w.value));
        std::string before, reason;
        ASSERT_TRUE(zolt::SceneFile::write(*scene, before, reason)) << reason;
        recorder->heard.clear();
        EXPECT_EQ(scene->writeChannel(*mat.raw(), amount, w.action, w.time, Value::real(w.value)), w.rc);
        std::string after;
        ASSERT_TRUE(zolt::SceneFile::write(*scene, after, reason)) << reason;
        if (ZtFailed(w.rc)) {
            EXPECT_EQ(after, before);
            EXPECT_TRUE(recorder->heard.empty());
            continue;
        }
        EXPECT_EQ(recorder->heard.size(), 4u);
        const zolt::ChannelLayer layer =
            std::string(w.action) == "setup" ? zolt::ChannelLayer::Setup : zolt::ChannelLayer::Edit;
        for (const CZtUser_Item* item : {&mat, &clip, &last})
            EXPECT_EQ(value(*item, "amount", layer, w.time), Value::real(w.value)) << item->GetIdentity();
    }
    EXPECT_EQ(last.raw()->channel(lastAmount)->keys().size(), 2u);
}

// No scene file holds a text with a zero byte: such a value is refused wherever it is
// written (a command, a plug-in, a key, a still clip's file), and the scene still saves.
TEST_F(ChannelValue, ValuesNoSceneFileHoldsAreRefusedWhereverTheyAreWritten)
{
    using namespace std::string_literals;
    const std::string zero = "a\0b"s;
    const int label = mat.ChannelIndex("label");
    const int stack = clip.ChannelIndex("imageStack");
    ASSERT_GE(stack, 0);
    CZtUser_ChannelWrite plugin;
    ASSERT_TRUE(plugin.from(mat, 0.0));
    // A still image that names a file with a zero byte.
    auto still = zolt::makeRef<zolt::StillImageFilter>(zolt::Ref<IZtImage>(), "grey.tga\0x"s);
    const struct {
        const char* what;
        std::function<ZtResult()> write;
    } writes[] = {
        {"edit", [&] { return scene->writeChannel(*mat.raw(), label, "edit", 0.0, Value::string(zero)); }},
        {"setup", [&] { return scene->writeChannel(*mat.raw(), label, "setup", 0.0, Value::string(zero)); }},
        {"key", [&] { return scene->setChannelKey(*mat.raw(), label, 1.0, Value::string(zero)); }},
        {"plug-in", [&] { return plugin.Set(mat, label, zero) ? ZT_OK : ZTRC_INVALIDARG; }},
        {"command", [&] { return runWhole("item.channel label {" + zero + "} item:" + mat.GetIdentity()); }},
        {"still", [&] { return scene->writeChannel(*clip.raw(), stack, "edit", 0.0, Value::object(still)); }},
    };
    std::string before, reason;
    ASSERT_TRUE(zolt::SceneFile::write(*scene, before, reason)) << reason;
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        EXPECT_EQ(w.write(), ZTRC_INVALIDARG);
        std::string after;
        ASSERT_TRUE(zolt::SceneFile::write(*scene, after, reason)) << reason;
        EXPECT_EQ(after, before);
    }
    EXPECT_TRUE(recorder->heard.empty());
}

TEST_F(ChannelValue, ConversionsBetweenKinds)
{
    CZtUser_ChannelWrite w;
    ASSERT_TRUE(w.from(mat));
    CZtUser_ChannelRead r;
    ASSERT_TRUE(r.from(mat));
    int refresh = mat.ChannelIndex("Vdl.Refresh");
    int amount = mat.ChannelIndex("amount");
    int label = mat.ChannelIndex("label");

    ASSERT_EQ(w.Double(mat, refresh, 2.6), ZT_OK);
    EXPECT_EQ(r.IValue(mat, "Vdl.Refresh"), 3);
    ASSERT_EQ(w.Integer(mat, amount, 4), ZT_OK);
    double d = 0;
    ASSERT_EQ(r.Double(mat, amount, &d), ZT_OK);
    EXPECT_DOUBLE_EQ(d, 4.0);
    EXPECT_EQ(w.String(mat, refresh, "12"), ZTRC_INVALIDARG);
    EXPECT_EQ(r.IValue(mat, "Vdl.Refresh"), 3);
    EXPECT_EQ(w.Integer(mat, label, 5), ZTRC_INVALIDARG);
    std::string s;
    EXPECT_EQ(r.String(mat, refresh, s), ZTRC_INVALIDARG);
    int i = 0;
    EXPECT_EQ(r.Integer(mat, label, &i), ZTRC_INVALIDARG);
}

TEST_F(ChannelValue, WritesResolveNamesWhenTheyWrite)
{
    CZtUser_ChannelWrite w;
    ASSERT_TRUE(w.from(mat));
    CZtUser_ChannelRead r;
    ASSERT_TRUE(r.from(mat));
    EXPECT_FALSE(w.Set(mat, "later", 1));
    ASSERT_EQ(run("!channel.create later integer item:" + mat.GetIdentity()), ZT_OK);
    EXPECT_TRUE(w.Set(mat, "later", 8));
    EXPECT_EQ(r.IValue(mat, "later"), 8);
}

TEST_F(ChannelValue, ListenersHearEveryWriteWithItsAction)
{
    CZtUser_ChannelWrite edit, setup;
    edit.from(mat);
    setup.setupFrom(clip);
    edit.Set(mat, "amount", 1.0);
    setup.Set(clip, "label", "x");
    scene->writeChannel(*clip.raw(), clip.ChannelIndex("amount"), "scene", 0.0, Value::real(2.0));

    ASSERT_EQ(recorder->heard.size(), 3u);
    EXPECT_EQ(recorder->heard[0].action, "edit");
    EXPECT_EQ(recorder->heard[0].item, mat.GetIdentity());
    EXPECT_EQ(recorder->heard[0].channel, "amount");
    EXPECT_EQ(recorder->heard[1].action, "setup");
    EXPECT_EQ(recorder->heard[1].channel, "label");
    EXPECT_EQ(recorder->heard[2].action, "scene");
    EXPECT_EQ(value(clip, "amount"), Value::real(2.0));
}

TEST_F(ChannelValue, LinkedChannelFollowsItsDriverAndToggleRemovesTheLink)
{
    std::string a = "{" + mat.GetIdentity() + ":Vdl.Refresh}";
    std::string b = "{" + clip.GetIdentity() + ":Vdl.Refresh}";
    CZtUser_ChannelWrite w;
    w.from(mat);
    w.Set(mat, "Vdl.Refresh", 11);

    ASSERT_EQ(run("select.channel " + a + " set"), ZT_OK);
    ASSERT_EQ(run("select.channel " + b + " add"), ZT_OK);
    ASSERT_EQ(run("channel.link toggle"), ZT_OK);
    EXPECT_EQ(value(clip, "Vdl.Refresh"), Value::integer(11)) << "driven takes the value at once";

    recorder->heard.clear();
    w.Set(mat, "Vdl.Refresh", 12345);
    EXPECT_EQ(value(clip, "Vdl.Refresh"), Value::integer(12345));
    ASSERT_EQ(recorder->heard.size(), 2u);
    EXPECT_EQ(recorder->heard[1].item, clip.GetIdentity());
    EXPECT_EQ(recorder->heard[1].action, "edit");

    // Driving the other way round would make a loop.
    ASSERT_EQ(run("select.channel " + b + " set"), ZT_OK);
    ASSERT_EQ(run("select.channel " + a + " add"), ZT_OK);
    EXPECT_EQ(run("channel.link toggle"), ZTRC_INVALIDARG);

    ASSERT_EQ(run("select.channel " + a + " set"), ZT_OK);
    ASSERT_EQ(run("select.channel " + b + " add"), ZT_OK);
    ASSERT_EQ(run("channel.link toggle"), ZT_OK);
    w.Set(mat, "Vdl.Refresh", 7);
    EXPECT_EQ(value(clip, "Vdl.Refresh"), Value::integer(12345)) << "the link is gone";
    EXPECT_TRUE(scene->channelLinks().empty());
}

TEST_F(ChannelValue, ChannelLinkCommandFailures)
{
    const struct {
        std::vector<std::string> before;
        const char* text;
        ZtResult rc;
    } cases[] = {
        {{}, "channel.link toggle", ZTRC_FAILED},
        {{"select.channel {%M:Vdl.Refresh} set"}, "channel.link toggle", ZTRC_FAILED},
        {{"select.channel {%M:Vdl.Refresh} set", "select.channel {%C:label} add"}, "channel.link toggle",
            ZTRC_INVALIDARG},
        {{"select.channel {%M:Vdl.Refresh} set", "select.channel {%C:amount} add"}, "channel.link other",
            ZTRC_INVALIDARG},
        {{}, "select.channel {%M:nothere} set", ZTRC_NOTFOUND},
        {{}, "select.channel {Nobody001:amount} set", ZTRC_NOTFOUND},
        {{}, "select.channel {%M:amount} toggle", ZTRC_INVALIDARG},
        {{}, "select.channel noColon set", ZTRC_INVALIDARG},
    };
    auto fillIds = [&](std::string t) {
        for (size_t at; (at = t.find("%M")) != std::string::npos;)
            t.replace(at, 2, mat.GetIdentity());
        for (size_t at; (at = t.find("%C")) != std::string::npos;)
            t.replace(at, 2, clip.GetIdentity());
        return t;
    };
    for (const auto& c : cases) {
        host->selection().clear(zolt::Selection::ChannelType);
        for (const std::string& b : c.before)
            ASSERT_EQ(run(fillIds(b)), ZT_OK) << b;
        EXPECT_EQ(run(fillIds(c.text)), c.rc) << c.text;
        EXPECT_TRUE(scene->channelLinks().empty()) << c.text;
    }
}

// channel.link refuses a link it cannot make, and nothing else: a link the command makes
// saves and loads back; a refused one leaves the scene as it was (no other selected
// channel linked either). Written into the saved file, a link of kinds that do not match
// makes the loader refuse the file; one whose driver's value the driven channel could
// not take loads, the driven channel keeping its saved value (the loader remakes links
// without writing through them).
TEST_F(ChannelValue, ChannelLinkRefusesWhatItCannotMakeAndChangesNothingThen)
{
    const struct {
        const char* driverType;
        const char* driverValue;
        const char* drivenType;
        const char* drivenDrives; // type of a channel the driven one drives already, or ""
        bool linked;
        bool loads; // the file with the link loads
    } cases[] = {
        {"float", "1e10", "integer", "", false, true}, // no integer holds it
        {"float", "-1e10", "integer", "", false, true},
        {"float", "1e10", "boolean", "", false, true},
        {"float", "2.5", "integer", "", true, true},
        {"float", "1e10", "float", "", true, true},
        {"integer", "7", "float", "", true, true},
        {"string", "x", "integer", "", false, false}, // kinds that do not convert
        {"integer", "7", "string", "", false, false},
        {"float", "1e10", "float", "integer", false, true}, // the channel it drives would not take it
        {"float", "1e10", "float", "float", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.driverType) + " " + c.driverValue + " -> " + c.drivenType + " -> "
            + c.drivenDrives);
        CZtUser_Item item = make("Parvex");
        const std::string id = item.GetIdentity();
        for (const std::string& channel :
            {std::string("src ") + c.driverType, std::string("also ") + c.driverType, std::string("dst ") + c.drivenType})
            ASSERT_EQ(run("!channel.create " + channel + " item:" + id), ZT_OK) << channel;
        if (*c.drivenDrives) {
            ASSERT_EQ(run(std::string("!channel.create next ") + c.drivenDrives + " item:" + id), ZT_OK);
            ASSERT_EQ(scene->linkChannels(*item.raw(), item.ChannelIndex("dst"), *item.raw(), item.ChannelIndex("next")),
                ZT_OK);
        }
        ASSERT_EQ(run("item.channel src " + std::string(c.driverValue) + " item:" + id), ZT_OK);
        std::string before, reason;
        ASSERT_TRUE(zolt::SceneFile::write(*scene, before, reason)) << reason;
        const size_t links = scene->channelLinks().size();

        // The driver drives "also", of its own type, and "dst".
        ASSERT_EQ(run("select.channel {" + id + ":src} set"), ZT_OK);
        ASSERT_EQ(run("select.channel {" + id + ":also} add"), ZT_OK);
        ASSERT_EQ(run("select.channel {" + id + ":dst} add"), ZT_OK);
        const size_t record = host->commandService().recorded();
        const ZtResult rc = run("channel.link toggle");
        EXPECT_EQ(rc, c.linked ? ZT_OK : ZTRC_INVALIDARG);
        ASSERT_NE(host->commandService().record(record), nullptr);
        EXPECT_EQ(host->commandService().record(record)->reason.empty(), c.linked) << "a refusal says why";
        std::string after;
        ASSERT_TRUE(zolt::SceneFile::write(*scene, after, reason)) << reason;
        EXPECT_EQ(scene->channelLinks().size(), links + (c.linked ? 2 : 0));
        if (!c.linked) {
            EXPECT_EQ(after, before);
        }

        // The saved file holds the link, or the refused link is written into the file.
        std::string text = after;
        if (!c.linked)
            text.insert(text.rfind("</zoltScene>"), "<channelLink driver=\"" + id + "\" driverChannel=\"src\" driven=\""
                + id + "\" drivenChannel=\"dst\"/>");
        zolt::Ref<zolt::Scene> loaded = zolt::SceneFile::read(*host, text, reason);
        EXPECT_EQ(loaded != nullptr, c.loads) << reason;
        if (!loaded)
            continue;
        const zolt::Item* copy = loaded->findItem(id);
        ASSERT_TRUE(copy);
        EXPECT_TRUE(loaded->channelsLinked(*copy, copy->channelIndex("src"), *copy, copy->channelIndex("dst")));
        EXPECT_EQ(copy->channel(copy->channelIndex("dst"))->read(zolt::ChannelLayer::Edit, 0.0),
            item.raw()->channel(item.ChannelIndex("dst"))->read(zolt::ChannelLayer::Edit, 0.0));
        ASSERT_TRUE(host->setCurrentScene(scene.get()));
        ASSERT_EQ(host->closeScene(*loaded), ZT_OK);
    }
}

// A key is its channel's own: a key on a channel that drives others is taken whatever the
// driven channels could hold (the key is not passed on, and the loader writes nothing
// through links), changes no driven channel, and the scene loads back as it was.
TEST_F(ChannelValue, AKeyOnADriverIsItsOwnAndTheSceneLoadsBack)
{
    const struct {
        double firstTime; // a key set first, at this time with the value 0 (NaN: none)
        double time;
        double value;
    } cases[] = {
        {NAN, 0.0, 1e10}, // no integer holds it
        {NAN, 10.0, 1e10},
        {0.0, 10.0, 1e10},
        {NAN, 0.0, 2.5},
        {0.0, 0.0, -1e10},
        {0.0, 5.0, INFINITY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.firstTime) + " then " + std::to_string(c.value) + " at " + std::to_string(c.time));
        CZtUser_Item item = make("Parvex");
        const std::string id = item.GetIdentity();
        ASSERT_EQ(run("!channel.create src float item:" + id), ZT_OK);
        ASSERT_EQ(run("!channel.create dst integer item:" + id), ZT_OK);
        const int src = item.ChannelIndex("src");
        const int dst = item.ChannelIndex("dst");
        ASSERT_EQ(scene->linkChannels(*item.raw(), src, *item.raw(), dst), ZT_OK);
        if (!std::isnan(c.firstTime)) {
            ASSERT_EQ(scene->setChannelKey(*item.raw(), src, c.firstTime, zolt::Value::real(0.0)), ZT_OK);
        }
        const Value driven = item.raw()->channel(dst)->read(zolt::ChannelLayer::Edit, 0.0);
        EXPECT_EQ(scene->setChannelKey(*item.raw(), src, c.time, zolt::Value::real(c.value)), ZT_OK);
        EXPECT_EQ(item.raw()->channel(dst)->read(zolt::ChannelLayer::Edit, 0.0), driven);
        std::string text, reason;
        ASSERT_TRUE(zolt::SceneFile::write(*scene, text, reason)) << reason;
        zolt::Ref<zolt::Scene> loaded = zolt::SceneFile::read(*host, text, reason);
        ASSERT_TRUE(loaded) << reason;
        std::string again;
        ASSERT_TRUE(zolt::SceneFile::write(*loaded, again, reason)) << reason;
        EXPECT_EQ(again, text);
        ASSERT_TRUE(host->setCurrentScene(scene.get()));
        ASSERT_EQ(host->closeScene(*loaded), ZT_OK);
    }
}

// At a key's time a float channel reads that key's value, whatever the next key holds, and
// a link made then passes that value on; keys that are not finite are values like any.
TEST_F(ChannelValue, AtAKeysTimeAChannelReadsThatKey)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double values[] = {2.0, -3.0, inf, -inf, nan};
    auto same = [](double a, double b) { return std::isnan(a) ? std::isnan(b) : a == b; };
    for (double first : values) {
        for (double second : values) {
            SCOPED_TRACE(std::to_string(first) + " at 0, " + std::to_string(second) + " at 5");
            CZtUser_Item item = make("Parvex");
            const std::string id = item.GetIdentity();
            ASSERT_EQ(run("!channel.create f float item:" + id), ZT_OK);
            ASSERT_EQ(run("!channel.create g float item:" + id), ZT_OK);
            const int f = item.ChannelIndex("f");
            ASSERT_EQ(scene->setChannelKey(*item.raw(), f, 0.0, Value::real(first)), ZT_OK);
            ASSERT_EQ(scene->setChannelKey(*item.raw(), f, 5.0, Value::real(second)), ZT_OK);
            for (auto layer : {zolt::ChannelLayer::Edit, zolt::ChannelLayer::Evaluated}) {
                double at0 = 0, at5 = 0;
                EXPECT_TRUE(value(item, "f", layer, 0.0).toFloat(at0));
                EXPECT_TRUE(value(item, "f", layer, 5.0).toFloat(at5));
                EXPECT_TRUE(same(at0, first)) << at0;
                EXPECT_TRUE(same(at5, second)) << at5;
            }
            // Between keys the straight line; between two equal keys, their value.
            double between = 0;
            EXPECT_TRUE(value(item, "f", zolt::ChannelLayer::Edit, 2.5).toFloat(between));
            if (std::isfinite(first) && std::isfinite(second)) {
                EXPECT_DOUBLE_EQ(between, (first + second) / 2);
            } else if (first == second) {
                EXPECT_EQ(between, first);
            }
            ASSERT_EQ(scene->linkChannels(*item.raw(), f, *item.raw(), item.ChannelIndex("g")), ZT_OK);
            double passed = 0;
            EXPECT_TRUE(value(item, "g").toFloat(passed));
            EXPECT_TRUE(same(passed, first)) << passed;
        }
    }
}

// Between two keys a float channel follows the straight line, also where the keys' values
// or times are so far apart that their difference overflows. Between a finite key and an
// infinite one it reads the infinite key's value (the line goes there all the way); from
// inf to -inf the earlier key holds; a NaN key gives NaN on either side of it.
TEST_F(ChannelValue, BetweenKeysAFloatChannelFollowsTheLineWithoutOverflow)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double most = std::numeric_limits<double>::max();
    const struct {
        double firstTime, first, secondTime, second, at, expected;
    } cases[] = {
        {0, 1, 4, 3, 1, 1.5},
        {0, 1e308, 2, -1e308, 1, 0},
        {0, -1e308, 2, 1e308, 1, 0},
        {0, 1e308, 2, -1e308, 0.5, 5e307},
        {0, most, 4, -most, 1, most / 2},
        {0, -most, 4, most, 3, most / 2},
        {-1e308, 2, 1e308, 4, 0, 3},
        {-1e308, 2, 1e308, 4, 5e307, 3.5},
        {-most, 1e308, most, -1e308, 0, 0},
        {0, inf, 2, 1, 1, inf},
        {0, 1, 2, inf, 1, inf},
        {0, -inf, 2, 1, 1, -inf},
        {0, 1, 2, -inf, 1.999, -inf},
        {0, inf, 2, -inf, 1, inf},
        {0, -inf, 2, inf, 1.5, -inf},
        {0, nan, 2, 1, 1, nan},
        {0, 1, 2, nan, 1, nan},
        {0, inf, 2, nan, 1, nan},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " at " + std::to_string(c.firstTime) + ", " + std::to_string(c.second)
            + " at " + std::to_string(c.secondTime) + ", read at " + std::to_string(c.at));
        CZtUser_Item item = make("Parvex");
        ASSERT_EQ(run("!channel.create f float item:" + item.GetIdentity()), ZT_OK);
        const int f = item.ChannelIndex("f");
        ASSERT_EQ(scene->setChannelKey(*item.raw(), f, c.firstTime, Value::real(c.first)), ZT_OK);
        ASSERT_EQ(scene->setChannelKey(*item.raw(), f, c.secondTime, Value::real(c.second)), ZT_OK);
        for (auto layer : {zolt::ChannelLayer::Edit, zolt::ChannelLayer::Evaluated}) {
            double read = 0;
            ASSERT_TRUE(value(item, "f", layer, c.at).toFloat(read));
            if (std::isnan(c.expected))
                EXPECT_TRUE(std::isnan(read)) << read;
            else if (std::isinf(c.expected) || c.expected == 0)
                EXPECT_EQ(read, c.expected);
            else
                EXPECT_DOUBLE_EQ(read, c.expected);
        }
    }
}

TEST_F(ChannelValue, ItemChannelSetsAndQueries)
{
    using namespace std::string_literals;
    std::string id = mat.GetIdentity();
    ASSERT_EQ(run("!channel.create tint float vecRGB item:" + id), ZT_OK);
    ASSERT_EQ(run("item.channel amount 0.125 item:" + id), ZT_OK);
    ASSERT_EQ(run("item.channel tint.G 0.5 item:" + id), ZT_OK);
    ASSERT_EQ(run("item.channel label " + zt::Quote("two words") + " item:" + id), ZT_OK);

    EXPECT_EQ(query("item.channel amount ? item:" + id), std::vector<std::string>{"0.125"});
    EXPECT_EQ(query("item.channel label ? item:" + id), std::vector<std::string>{"two words"});
    EXPECT_EQ(query("item.channel tint ? item:" + id), (std::vector<std::string>{"0", "0.5", "0"}));

    const struct {
        std::string text;
        ZtResult rc;
    } failures[] = {
        {"item.channel nothere 1 item:%ID%", ZTRC_NOTFOUND},
        {"item.channel label {a\0b} item:%ID%"s, ZTRC_INVALIDARG}, // no scene file holds it
        {"item.channel amount abc item:%ID%", ZTRC_INVALIDARG},
        {"item.channel Vdl.Refresh 1.5 item:%ID%", ZTRC_INVALIDARG},
        {"item.channel amount item:%ID%", ZTRC_INVALIDARG},
        {"item.channel amount 1 item:Nobody001", ZTRC_INVALIDARG},
    };
    for (const auto& f : failures) {
        std::string t = f.text;
        if (size_t at = t.find("%ID%"); at != std::string::npos)
            t.replace(at, 4, id);
        EXPECT_EQ(runWhole(t), f.rc) << t;
    }
    EXPECT_EQ(value(mat, "amount"), Value::real(0.125));
    EXPECT_EQ(value(mat, "label"), Value::string("two words"));
    ZtResult rc = ZT_OK;
    EXPECT_TRUE(query("item.channel nothere ? item:" + id, &rc).empty());
    EXPECT_EQ(rc, ZTRC_NOTFOUND);
}

TEST_F(ChannelValue, RemovedItemLosesLinksAndListenersHearFirst)
{
    CZtUser_Item map = make("imageMap");
    CZtUser_Item parent;
    EXPECT_FALSE(mat.GetParent(parent));
    CZtUser_ItemGraph source, parentGraph;
    ASSERT_TRUE(source.from(mat, "source"));
    ASSERT_TRUE(parentGraph.from(mat, "parent"));
    ASSERT_EQ(source.AddLink(clip, mat), ZT_OK);
    ASSERT_EQ(source.AddLink(map, clip), ZT_OK);
    ASSERT_EQ(map.SetParent(mat), ZT_OK);
    ASSERT_EQ(run("select.channel {" + mat.GetIdentity() + ":Vdl.Refresh} set"), ZT_OK);
    ASSERT_EQ(run("select.channel {" + clip.GetIdentity() + ":Vdl.Refresh} add"), ZT_OK);
    ASSERT_EQ(run("channel.link toggle"), ZT_OK);
    CZtUser_ItemPacketTranslation pkt;
    ASSERT_TRUE(pkt.autoInit());
    CZtUser_SelectionService sel;
    sel.Select(sel.LookupType("item"), pkt.Packet(clip));

    std::string clipId = clip.GetIdentity();
    CZtUser_Scene sc(scene.get());
    ASSERT_TRUE(sc.RemItem(clip));
    EXPECT_EQ(recorder->removing, std::vector<std::string>{clipId});
    EXPECT_FALSE(clip.raw()->scene());
    EXPECT_TRUE(clip.test()) << "the wrapper still holds the removed item";
    EXPECT_EQ(source.Reverse(mat), 0u);
    EXPECT_EQ(source.Forward(map), 0u);
    EXPECT_TRUE(scene->channelLinks().empty());
    EXPECT_EQ(sel.Count(sel.LookupType("item")), 0);
    EXPECT_EQ(sel.Count(sel.LookupType("channel")), 1);
    EXPECT_EQ(map.SubCount(), 0u);
    EXPECT_EQ(parentGraph.Reverse(mat), 1u) << "other links stay";

    // Writing to the removed item does nothing.
    CZtUser_ChannelWrite w;
    w.from(mat);
    EXPECT_FALSE(w.Set(clip, "amount", 1.0));
    EXPECT_FALSE(sc.RemItem(clip));

    ASSERT_TRUE(sc.RemItem(map));
    ASSERT_GE(recorder->removing.size(), 2u);
    EXPECT_EQ(recorder->removing[recorder->removing.size() - 2], map.GetIdentity() + " (parented)");
    EXPECT_EQ(recorder->removing.back().rfind("txtrLocator", 0), 0u) << "the layer's locator goes after it";
    EXPECT_EQ(parentGraph.Reverse(mat), 0u);
}

} // namespace
