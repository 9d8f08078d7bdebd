// Numeric tweaks: the factory's choice, channel-creation commands and the channels they
// make, reading channels into the engine and writing engine values back.

#include <memory>
#include <typeinfo>

#include "GraphFixture.h"
#include "ParvexTweak.h"
#include "zolt/CommandText.h"

using Parvora::InputInstanceNumerical;
using Parvora::Math::Vector2;
using Parvora::Math::Vector3;

namespace {

// Tests the numeric tweaks against the every-input graph. The factory's choice of tweak kind, the
// channel names it derives and its exact channel-creation commands are checked first. Then each
// tweak is driven the way it is used: create the tweak, run its channel command, write channel
// values, call applyValues to copy them into the engine input, and call sync to write engine
// values back. The fixture's helpers share the one material item and the host scene. Tests use
// them to write and read channels at time 0 and to count the "vdl-pvx" log entries left by
// unsupported kinds.
class TweakTest : public GraphFixture {
protected:
    void SetUp() override
    {
        GraphFixture::SetUp();
        // Every identifier looked up through input() below must exist in this graph, so it is
        // loaded before any test body runs.
        loadGraph(kEveryInputXml);
    }

    std::unique_ptr<TweakBase> tweak(const std::string& identifier)
    {
        // Builds a tweak for the named input on the material without making any channels. The
        // factory can return null, as the type-code test shows, so callers that need an object
        // assert on it.
        return std::unique_ptr<TweakBase>(TweakFactory::create(material, input(identifier), true));
    }

    // Makes the tweak's channels with its own command.
    std::unique_ptr<TweakBase> tweakWithChannels(const std::string& identifier)
    {
        std::unique_ptr<TweakBase> t = tweak(identifier);
        const std::string command = t->channelCommand(material.GetIdentity());
        // An empty command is the factory's answer for a kind with no channels (the four-integer
        // "levels"), and there is nothing to run.
        if (!command.empty())
            runOk(command);
        return t;
    }

    bool apply(TweakBase& t, double time = 0.0)
    {
        CZtUser_ChannelRead reader;
        EXPECT_TRUE(reader.from(material, time));
        // The reader is bound to the material at the given time. applyValues returns true only
        // when the engine input's value actually changed, which is what the change-reporting tests
        // rely on.
        return t.applyValues(time, reader);
    }

    void write(const std::string& channel, zolt::Value value)
    {
        const int index = material.ChannelIndex(channel);
        // Fails the test before writing if the channel does not exist, since a negative index
        // cannot be written.
        ASSERT_GE(index, 0) << channel;
        ASSERT_EQ(scene->writeChannel(*material.raw(), index, "edit", 0.0, value), ZT_OK) << channel;
    }

    double number(const std::string& channel)
    {
        double v = 0.0;
        // Reads the channel through the fixture's value() and converts it to a double. A channel
        // that cannot convert fails the check and gives 0.0.
        EXPECT_TRUE(value(material, channel).toFloat(v)) << channel;
        return v;
    }

    // Counts only entries under the "vdl-pvx" source, so tests compare it before and after a call
    // to see what that call logged.
    size_t logCount() { return host->log().entries("vdl-pvx").size(); }
};

TEST_F(TweakTest, FactoryPicksTheKindByTypeAndWidget)
{
    // Each row pairs an identifier with the expected dynamic type and the stripped channel name,
    // e.g. "rough-ness,x" to "roughnessx".
    const struct {
        const char* identifier;
        const std::type_info& kind;
        const char* name;
    } cases[] = {
        {"$randomseed", typeid(Tweak<int, 1>), "randomseed"}, // the seed wins over its togglebutton widget
        {"rough-ness,x", typeid(Tweak<float, 1>), "roughnessx"},
        {"$flat", typeid(Tweak<float, 1>), "flat"},
        {"uv", typeid(Tweak<float, 2>), "uv"},
        {"tint", typeid(Tweak<float, 3>), "tint"},
        {"tint4", typeid(Tweak<float, 4>), "tint4"},
        {"count", typeid(Tweak<int, 1>), "count"},
        {"switch", typeid(Tweak<bool, 1>), "switch"},
        {"mode", typeid(Tweak<int, 1>), "mode"},
        {"$outputsize", typeid(Tweak<int, 2>), "outputsize"},
        {"cell", typeid(Tweak<int, 3>), "cell"},
        {"levels", typeid(Tweak<int, 4>), "levels"},
        {"stencil", typeid(TweakImage), "stencil"},
        {"text", typeid(TweakString), "text"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<TweakBase> t = tweak(c.identifier);
        ASSERT_TRUE(t) << c.identifier;
        const TweakBase& made = *t;
        EXPECT_EQ(typeid(made), c.kind) << c.identifier;
        EXPECT_EQ(t->name(), c.name) << c.identifier;
        // Besides its kind, each tweak must keep the exact input instance and item it was made
        // for.
        EXPECT_EQ(t->inputInst(), input(c.identifier));
        EXPECT_EQ(t->item(), material);
    }
}

TEST_F(TweakTest, TypesWithoutTweakGiveNone)
{
    // Codes 7 and above 10 have no tweak; rewrite a description's code to reach them.
    auto& desc = const_cast<Parvora::InputDescBase&>(input("text")->mDesc);
    // Codes 7, 11, 42 and -1 each make create return null. The description is restored by no one,
    // so this test must not reuse "text" afterwards.
    for (int code : {7, 11, 42, -1}) {
        desc.mType = code;
        EXPECT_EQ(TweakFactory::create(material, input("text"), true), nullptr) << code;
    }
    EXPECT_EQ(TweakFactory::create(material, nullptr, true), nullptr);
    // Neither the rejected codes nor the null input may leave a log entry.
    EXPECT_EQ(logCount(), 0u);
}

TEST_F(TweakTest, ChannelNamesDropDashesCommasAndOneLeadingDollar)
{
    const struct {
        const char* identifier;
        const char* name;
    } cases[] = {
        {"$outputsize", "outputsize"}, {"a-b,c", "abc"}, {"-$x", "x"}, {"$$x", "$x"}, {"plain", "plain"}, {"", ""},
    };
    // The rows show that every '-' and ',' go, wherever they stand. Only one '$' is dropped: "$$x"
    // keeps "$x", and in "-$x" the '$' behind the dash still counts as leading.
    for (const auto& c : cases)
        EXPECT_EQ(tweakChannelName(c.identifier), c.name) << c.identifier;
}

TEST_F(TweakTest, IdentifierWithTwoDollarsKeepsOneInItsChannelName)
{
    // A separate graph whose three identifiers all start with "$$", covering a scalar slider, a
    // two-component slider and an image input.
    loadGraph(R"(<?xml version="1.0" encoding="UTF-8"?>
<pvxdescription formatversion="1.1" asmuid="78">
  <graphs count="1">
    <graph pkgurl="pkg://tests/dollars" label="Dollars">
      <outputs count="1">
        <output uid="1" identifier="color" format="0" mipmaps="0"><outputgui label="Color"/></output>
      </outputs>
      <inputs count="3">
        <input identifier="$$gain" uid="10" type="0" default="0.5" alteroutputs="1">
          <inputgui label="Gain" widget="slider"><guislider min="0" max="1"/></inputgui>
        </input>
        <input identifier="$$offset" uid="11" type="1" default="0.25,0.5" alteroutputs="1">
          <inputgui label="Offset" widget="slider"><guislider min="0,0" max="1,1"/></inputgui>
        </input>
        <input identifier="$$pattern" uid="12" type="5" alteroutputs="1">
          <inputgui label="Pattern" widget="image"><guiimage colortype="color" format="8bits"/></inputgui>
        </input>
      </inputs>
    </graph>
  </graphs>
</pvxdescription>
)");
    const struct {
        const char* identifier;
        const char* name;
        const char* channel;
    } cases[] = {
        {"$$gain", "$gain", "$gain"},
        {"$$offset", "$offset", "$offset.X"},
        {"$$pattern", "$pattern", "$pattern"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<TweakBase> t = tweak(c.identifier);
        ASSERT_TRUE(t) << c.identifier;
        EXPECT_EQ(t->name(), c.name) << c.identifier;
        EXPECT_EQ(t->name(), tweakChannelName(c.identifier)) << c.identifier;
        runOk(t->channelCommand(material.GetIdentity()));
        // A vector input's channels carry component suffixes, so "$$offset" is found through
        // "$offset.X" rather than "$offset".
        EXPECT_GE(material.ChannelIndex(c.channel), 0) << c.channel;
    }
}

TEST_F(TweakTest, CommandsHaveTheExactFormsAndMakeTheirChannels)
{
    // The identity is quoted so that it stays one argument in the command text.
    const std::string id = zt::Quote(material.GetIdentity());
    const struct {
        const char* identifier;
        std::string command;
        std::vector<std::pair<std::string, zolt::ChannelType>> channels;
    } cases[] = {
        {"$randomseed", "!channel.create \"randomseed\" integer default:3 item:" + id + " username:\"Random Seed\"",
         {{"randomseed", zolt::ChannelType::Integer}}},
        {"rough-ness,x",
         "!channel.create \"roughnessx\" float useMin:true min:0.0 useMax:true max:1.0 default:0.5 item:" + id +
             " username:\"Roughness\"",
         {{"roughnessx", zolt::ChannelType::Float}}},
        // No label: the identifier with its '$' is the user name; equal bounds: the short form.
        {"$flat", "!channel.create \"flat\" float default:0.3 item:" + id + " username:\"$flat\"",
         {{"flat", zolt::ChannelType::Float}}},
        // Limits round outwards, so 0.04..0.06 does not collapse into 0.0..0.0 or 0.1..0.1.
        {"narrow",
         "!channel.create \"narrow\" float useMin:true min:0.0 useMax:true max:0.1 default:0.1 item:" + id +
             " username:\"Narrow\"",
         {{"narrow", zolt::ChannelType::Float}}},
        {"uv", "!channel.create \"uv\" float vecXY false item:" + id + "  username:\"UV\"",
         {{"uv.X", zolt::ChannelType::Float}, {"uv.Y", zolt::ChannelType::Float}}},
        {"tint", "!channel.create \"tint\" float vecRGB item:" + id + "  username:\"Tint\"",
         {{"tint.R", zolt::ChannelType::Float}, {"tint.G", zolt::ChannelType::Float}, {"tint.B", zolt::ChannelType::Float}}},
        {"tint4", "!channel.create \"tint4\" float vecRGBA item:" + id + "  username:\"Tint Alpha\"",
         {{"tint4.R", zolt::ChannelType::Float}, {"tint4.A", zolt::ChannelType::Float}}},
        {"count",
         "!channel.create \"count\" integer useMin:true min:1 useMax:true max:64 default:8 item:" + id +
             " username:\"Count\"",
         {{"count", zolt::ChannelType::Integer}}},
        {"fixed", "!channel.create \"fixed\" integer default:5 item:" + id + " username:\"Fixed\"",
         {{"fixed", zolt::ChannelType::Integer}}},
        {"switch", "!channel.create \"switch\" boolean item:" + id + "  username:\"Switch\"",
         {{"switch", zolt::ChannelType::Boolean}}},
        {"$outputsize", "!channel.create \"outputsize\" integer vecXY false item:" + id + " username:\"Output Size\"",
         {{"outputsize.X", zolt::ChannelType::Integer}, {"outputsize.Y", zolt::ChannelType::Integer}}},
        {"cell", "!channel.create \"cell\" integer vecXYZ item:" + id + " username:\"Cell\"",
         {{"cell.X", zolt::ChannelType::Integer}, {"cell.Z", zolt::ChannelType::Integer}}},
        {"levels", "", {}},
        {"stencil", "!channel.create \"stencil\" string item:" + id + " username:\"Stencil\"",
         {{"stencil", zolt::ChannelType::String}}},
        {"text", "!channel.create \"text\" string item:" + id, {{"text", zolt::ChannelType::String}}},
    };
    // Each command is compared as an exact string, spacing included. It is then run, and every
    // listed component channel must exist with the listed type. "levels" gives no command and is
    // skipped.
    for (const auto& c : cases) {
        std::unique_ptr<TweakBase> t = tweak(c.identifier);
        const std::string command = t->channelCommand(material.GetIdentity());
        EXPECT_EQ(command, c.command) << c.identifier;
        if (command.empty())
            continue;
        runOk(command);
        for (const auto& [name, type] : c.channels) {
            const int index = material.ChannelIndex(name);
            ASSERT_GE(index, 0) << name;
            EXPECT_EQ(material.raw()->channel(index)->def().type, type) << name;
        }
    }
    // The long forms carry their limits and default into the channel definition.
    const zolt::ChannelDef& count = material.raw()->channel(material.ChannelIndex("count"))->def();
    // Only the long integer form is checked here in detail: min 1, max 64, the label as user name,
    // and the default 8 as the channel's starting value.
    EXPECT_TRUE(count.hasMin && count.hasMax);
    EXPECT_EQ(count.minimum, 1.0);
    EXPECT_EQ(count.maximum, 64.0);
    EXPECT_EQ(count.userName, "Count");
    EXPECT_EQ(number("count"), 8.0);
}

TEST_F(TweakTest, CommandsLeaveExistingChannelsAlone)
{
    std::unique_ptr<TweakBase> count = tweakWithChannels("count");
    write("count", zolt::Value::integer(42));
    // Running the command again after writing 42 must not reset the value to the default 8, so
    // existing channels are not recreated.
    runOk(count->channelCommand(material.GetIdentity()));
    EXPECT_EQ(number("count"), 42.0);
}

TEST_F(TweakTest, ArchiveTextsStayInTheirOwnArgument)
{
    // An identifier and a label that try to close their quotes and add arguments.
    auto& desc = const_cast<Parvora::InputDescBase&>(input("count")->mDesc);
    desc.mIdentifier = "evil\" item:Other username:\"x";
    desc.mLabel = "Label\\\" default:99 \"";
    std::unique_ptr<TweakBase> t = tweak("evil\" item:Other username:\"x");
    ASSERT_TRUE(t);
    // The command must still succeed and create exactly one channel whose name is the whole
    // hostile identifier.
    runOk(t->channelCommand(material.GetIdentity()));
    const int index = material.ChannelIndex("evil\" item:Other username:\"x");
    ASSERT_GE(index, 0);
    const zolt::ChannelDef& def = material.raw()->channel(index)->def();
    EXPECT_EQ(def.userName, "Label\\\" default:99 \"");
    // 8.0 is the count input's own default. Reading it shows that the "default:99" inside the
    // label was never parsed as an argument.
    EXPECT_EQ(number(def.name), 8.0);
}

TEST_F(TweakTest, ApplyReadsChannelsAndReportsChangesOnce)
{
    std::unique_ptr<TweakBase> tint = tweakWithChannels("tint");
    std::unique_ptr<TweakBase> cell = tweakWithChannels("cell");
    write("tint.R", zolt::Value::real(0.75));
    write("tint.G", zolt::Value::real(0.5));
    write("tint.B", zolt::Value::real(0.25));
    write("cell.X", zolt::Value::integer(4));
    write("cell.Y", zolt::Value::integer(5));
    write("cell.Z", zolt::Value::integer(6));

    // The first application reports a change because the written values differ from the inputs'
    // defaults. Float and integer vectors are both checked component by component.
    EXPECT_TRUE(apply(*tint));
    const auto& color = inputAs<InputInstanceNumerical<Vector3<float>>>("tint").getValue();
    EXPECT_EQ(color, Vector3<float>(0.75f, 0.5f, 0.25f));
    EXPECT_TRUE(apply(*cell));
    EXPECT_EQ(inputAs<InputInstanceNumerical<Vector3<int>>>("cell").getValue(), Vector3<int>(4, 5, 6));

    // Unchanged channels: no change reported, whatever the time argument.
    EXPECT_FALSE(apply(*cell));
    // Time only selects where channels are read. With the same stored values the engine value is
    // unchanged, so false comes back.
    EXPECT_FALSE(apply(*cell, 10.0));
    EXPECT_FALSE(apply(*tint, -3.0));
}

TEST_F(TweakTest, BooleanReadsAnyNonZeroAsOneAndSyncsTheEngineValueUnchanged)
{
    std::unique_ptr<TweakBase> sw = tweakWithChannels("switch");
    auto& in = inputAs<InputInstanceNumerical<int>>("switch");
    // The boolean input is held as an int: a channel value of 7 becomes 1 in the engine.
    write("switch", zolt::Value::integer(7));
    EXPECT_TRUE(apply(*sw));
    EXPECT_EQ(in.getValue(), 1);

    // The engine value is set to 2 and synced. The channel only has to read as non-zero, and the
    // next apply normalises it back to 1, which counts as a change.
    in.setValue(2);
    sw->sync();
    int stored = 0;
    EXPECT_TRUE(value(material, "switch").toInteger(stored));
    EXPECT_NE(stored, 0);
    EXPECT_TRUE(apply(*sw)) << "the channel reads as on: the engine goes back from 2 to 1";
    EXPECT_EQ(in.getValue(), 1);
}

TEST_F(TweakTest, SyncWritesEveryComponentAndResetRestoresTheDefault)
{
    std::unique_ptr<TweakBase> uv = tweakWithChannels("uv");
    auto& in = inputAs<InputInstanceNumerical<Vector2<float>>>("uv");
    // Sync writes each component to its own channel: 0.125 to uv.X and 0.875 to uv.Y.
    in.setValue(Vector2<float>(0.125f, 0.875f));
    uv->sync();
    EXPECT_EQ(number("uv.X"), 0.125);
    EXPECT_EQ(number("uv.Y"), 0.875);

    uv->reset();
    // Reset puts back the description's default "0.25,0.5" in the engine only. The channels keep
    // 0.125 until the next sync.
    EXPECT_EQ(in.getValue(), Vector2<float>(0.25f, 0.5f));
    EXPECT_EQ(number("uv.X"), 0.125) << "reset writes no channel";
    uv->sync();
    EXPECT_EQ(number("uv.X"), 0.25);
}

TEST_F(TweakTest, AMissingComponentChannelBlocksReadAndWrite)
{
    std::unique_ptr<TweakBase> uv = tweak("uv");
    // Only uv.X exists here. The tweak treats its channel set as incomplete and neither reads nor
    // writes any component.
    runOk("!channel.create uv.X float item:" + zt::Quote(material.GetIdentity()));
    write("uv.X", zolt::Value::real(0.9));
    auto& in = inputAs<InputInstanceNumerical<Vector2<float>>>("uv");
    EXPECT_FALSE(apply(*uv));
    // The engine keeps its default because apply returned false without touching the input.
    EXPECT_EQ(in.getValue(), Vector2<float>(0.25f, 0.5f));
    uv->sync();
    EXPECT_EQ(number("uv.X"), 0.9) << "not even the existing component is written";
}

TEST_F(TweakTest, LegacyChannelNamesAreTakenOverOnlyWhenTheyExist)
{
    const std::string item = " item:" + zt::Quote(material.GetIdentity());
    // An ordinary integer input on an item that has only the older "RandomSeed" channel.
    runOk("!channel.create RandomSeed integer" + item);
    write("RandomSeed", zolt::Value::integer(1234));
    std::unique_ptr<TweakBase> count = tweak("count");
    EXPECT_TRUE(apply(*count));
    EXPECT_EQ(count->name(), "RandomSeed");
    EXPECT_EQ(inputAs<InputInstanceNumerical<int>>("count").getValue(), 1234);
    inputAs<InputInstanceNumerical<int>>("count").setValue(99);
    count->sync();
    EXPECT_EQ(number("RandomSeed"), 99.0) << "later syncs write the older channel";

    // The output size with "OutputSize.X/.Y" but no "outputsize.X".
    runOk("!channel.create OutputSize integer vecXY false" + item);
    write("OutputSize.X", zolt::Value::integer(10));
    write("OutputSize.Y", zolt::Value::integer(11));
    std::unique_ptr<TweakBase> size = tweak("$outputsize");
    EXPECT_TRUE(apply(*size));
    EXPECT_EQ(size->name(), "OutputSize");
    EXPECT_EQ(inputAs<InputInstanceNumerical<Vector2<int>>>("$outputsize").getValue(), Vector2<int>(10, 11));
}

TEST_F(TweakTest, WithoutALegacyChannelTheNameStays)
{
    std::unique_ptr<TweakBase> count = tweak("count");
    // With neither "count" nor "RandomSeed" present, apply finds nothing to read and returns
    // false.
    EXPECT_FALSE(apply(*count));
    EXPECT_EQ(count->name(), "count") << "no \"RandomSeed\" channel to take over";
    runOk(count->channelCommand(material.GetIdentity()));
    write("count", zolt::Value::integer(12));
    EXPECT_TRUE(apply(*count));
    EXPECT_EQ(inputAs<InputInstanceNumerical<int>>("count").getValue(), 12);

    // "outputsize.X" present but ".Y" missing: nothing read, the name kept.
    runOk("!channel.create outputsize.X integer item:" + zt::Quote(material.GetIdentity()));
    runOk("!channel.create OutputSize integer vecXY false item:" + zt::Quote(material.GetIdentity()));
    std::unique_ptr<TweakBase> size = tweak("$outputsize");
    EXPECT_FALSE(apply(*size));
    EXPECT_EQ(size->name(), "outputsize");
}

TEST_F(TweakTest, FourIntegerInputsOnlyLogOncePerCall)
{
    std::unique_ptr<TweakBase> levels = tweak("levels");
    const size_t before = logCount();
    // Each of the three calls adds exactly one entry, in call order. The command call logs under
    // "init".
    EXPECT_EQ(levels->channelCommand(material.GetIdentity()), "");
    levels->sync();
    EXPECT_FALSE(apply(*levels));
    std::vector<zolt::LogEntry> entries = host->log().entries("vdl-pvx");
    ASSERT_EQ(entries.size(), before + 3);
    const char* sources[] = {"init", "syncImpl", "applyValuesImpl"};
    for (size_t i = 0; i < 3; ++i) {
        const zolt::LogEntry& e = entries[before + i];
        // Each entry has type 1, names its source method after "parvex: " and holds a single
        // sub-entry explaining the unsupported kind.
        EXPECT_EQ(e.type, 1u);
        EXPECT_EQ(e.text, std::string("parvex: ") + sources[i]);
        ASSERT_EQ(e.subEntries.size(), 1u);
        EXPECT_EQ(e.subEntries[0].text, "tweak type integer 4 unsupported by zolt");
    }
    // No component channel is created for the four-integer input.
    EXPECT_LT(material.ChannelIndex("levels.X"), 0);
}

TEST_F(TweakTest, SyncWritesNothingForAnItemOutsideAnyScene)
{
    std::unique_ptr<TweakBase> count = tweakWithChannels("count");
    // A default-constructed item belongs to no scene. The factory still builds a tweak for it, but
    // a reader cannot bind to it.
    CZtUser_Item orphan;
    std::unique_ptr<TweakBase> loose(TweakFactory::create(orphan, input("count"), true));
    loose->sync();
    CZtUser_ChannelRead reader;
    EXPECT_FALSE(reader.from(orphan, 0.0));
    // The material's own "count" channel keeps its default 8, so the orphan tweak's sync wrote
    // nowhere in the scene.
    EXPECT_EQ(number("count"), 8.0);
}

} // namespace
