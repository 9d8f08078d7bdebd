// The host's evaluation with the probe module's item modifier: allocation per item,
// evaluation on input, time and mark changes, never on the modifier's own writes.

#include "ProbeFixture.h"

#include <functional>

#include "zolt/server/IZtInterface.h"

namespace {

using Strings = std::vector<std::string>;

// Fixture for the probe modifier. thing() makes an item the modifier can run on, and setInput
// builds the command text for its declared input without running it.
class Evaluation : public ProbeFixture {
protected:
    // A "ProbeThing" item with its "probeInput" channel, settled and with the record
    // cleared.
    CZtUser_Item thing()
    {
        CZtUser_Item item = make("ProbeThing");
        // The item is only given an element once probeInput exists. The record is cleared
        // afterwards, so tests start after that first allocation and evaluation.
        EXPECT_EQ(run("!channel.create probeInput integer item:" + item.GetIdentity()), ZT_OK);
        clearEvents();
        return item;
    }
    std::string setInput(const CZtUser_Item& item, int value)
    {
        return "item.channel probeInput " + std::to_string(value) + " item:" + item.GetIdentity();
    }
};

// Checks the modifier's registration: two interfaces, typeList and required tags naming
// "ProbeThing", no graphList tag, and exactly one modifier known to the evaluator.
TEST_F(Evaluation, ModifierIsRegisteredWithItsTags)
{
    zt::ServerFactory* factory = loaded().module->server("test.ProbeModifier");
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->InterfaceNames(), (Strings{"EvalModifier", "TagDescription"}));
    zolt::Ref<zt::ServerObject> object = factory->NewObject();
    std::string value;
    EXPECT_TRUE(zt::ObjectTag(object.get(), "modifier.typeList", value));
    EXPECT_EQ(value, "ProbeThing");
    EXPECT_TRUE(zt::ObjectTag(object.get(), "modifier.required", value));
    EXPECT_EQ(value, "ProbeThing");
    EXPECT_FALSE(zt::ObjectTag(object.get(), "modifier.graphList", value));
    ASSERT_EQ(host->evaluator().modifiers().size(), 1u);
    EXPECT_EQ(host->evaluator().modifiers()[0]->name(), "test.ProbeModifier");

    // Interface names and GUID texts both map to the interface's GUID. A name that differs only in
    // case, or the all-zero text, gives an empty result.
    const struct {
        const char* text;
        const char* guid;
    } guids[] = {
        {"EvalModifier", IZtEvalModifier::GUID},
        {"TagDescription", IZtTagDescription::GUID},
        {"VideoClipItem", IZtVideoClipItem::GUID},
        {"ImageFilter", IZtImageFilter::GUID},
        {"StackFilter", IZtStackFilter::GUID},
        {"ImageFilterMetrics", IZtImageFilterMetrics::GUID},
        {"be80fa97-e54d-4659-bba0-1c325b224f85", IZtImageFilter::GUID}, // a GUID text answers too
        {"Imagefilter", ""},
        {"00000000-0000-0000-0000-000000000000", ""},
    };
    for (const auto& g : guids)
        EXPECT_EQ(zt::LookupGUID(g.text), g.guid) << g.text;
}

TEST_F(Evaluation, ItemWithoutTheDeclaredInputGetsNoElement)
{
    CZtUser_Item a = make("ProbeThing");
    host->evaluator().settle();
    // The item is allocated, but AddChan throws because probeInput is missing. The host counts
    // that as one refusal and never evaluates it, so probeCount stays 0.
    EXPECT_EQ(events(), (Strings{"alloc " + a.GetIdentity()}));
    EXPECT_EQ(host->evaluator().counts().refusals, 1) << "AddChan threw for the missing channel";
    EXPECT_EQ(intValue(a, "probeCount"), 0);

    // Creating the channel is a change of the scene: the item is allocated again and
    // its new element runs once.
    clearEvents();
    ASSERT_EQ(run("!channel.create probeInput integer item:" + a.GetIdentity()), ZT_OK);
    // After reallocation there is one evaluation: probeCount goes from 0 to 1 and probeLabel
    // becomes "evaluated".
    EXPECT_EQ(events(), (Strings{"alloc " + a.GetIdentity(), "eval " + a.GetIdentity() + " time:0 input:0"}));
    EXPECT_EQ(intValue(a, "probeCount"), 1);
    std::string label;
    CZtUser_ChannelRead read;
    read.from(a);
    EXPECT_TRUE(read.GetString(a, "probeLabel", label));
    EXPECT_EQ(label, "evaluated");
}

TEST_F(Evaluation, RunsOnInputTimeAndMarkChangesOnly)
{
    CZtUser_Item a = thing();
    const std::string id = a.GetIdentity();
    int evaluations = intValue(a, "probeCount");
    ASSERT_EQ(evaluations, 1);
    const struct {
        const char* what;
        std::function<void()> step;
        Strings evals;
    } steps[] = {
        {"a declared input", [&] { run(setInput(a, 5)); }, {"eval " + id + " time:0 input:5"}},
        {"the same value again", [&] { run(setInput(a, 5)); }, {}},
        {"an undeclared channel", [&] { run("item.channel probeLabel x item:" + id); }, {}},
        {"the time", [&] { setTime(2.0); }, {"eval " + id + " time:2 input:5"}},
        {"the same time", [&] { setTime(2.0); }, {}},
        {"a settle with nothing new", [&] { host->evaluator().settle(); }, {}},
        {"a mark from outside", [&] { run("test.invalidate test.ProbeModifier"); }, {"eval " + id + " time:2 input:5"}},
        {"a mark of another modifier", [&] { run("test.invalidate some.OtherModifier"); }, {}},
        {"a new item elsewhere", [&] { make("mask"); host->evaluator().settle(); }, {}},
        {"a command that changes nothing", [&] { run("test.invalidate"); }, {}},
    };
    // `evaluations` adds up every expected eval. probeCount must equal that running total after
    // each step, so any run set off by the modifier's own writes would show as one too many.
    for (const auto& s : steps) {
        clearEvents();
        s.step();
        EXPECT_EQ(eventsStarting("eval "), s.evals) << s.what;
        evaluations += static_cast<int>(s.evals.size());
        EXPECT_EQ(intValue(a, "probeCount"), evaluations)
            << s.what << ": its own writes (probeCount, probeLabel, its own mark) never ran it again";
    }
}

TEST_F(Evaluation, OnlyTheChangedElementRunsAndAMarkRunsThemAll)
{
    CZtUser_Item a = thing();
    CZtUser_Item b = thing();
    clearEvents();
    run(setInput(b, 3));
    // Only b's element runs on b's input change; a is untouched.
    EXPECT_EQ(eventsStarting("eval "), (Strings{"eval " + b.GetIdentity() + " time:0 input:3"}));

    clearEvents();
    CZtUser_Scene sc(scene.get());
    // The mark reallocates every element, a then b, and evaluates each with its own input: 0 for
    // a, 3 for b.
    ASSERT_EQ(sc.EvalModInvalidate("test.ProbeModifier"), ZT_OK);
    host->evaluator().settle();
    EXPECT_EQ(events(), (Strings{"alloc " + a.GetIdentity(), "alloc " + b.GetIdentity(),
                            "eval " + a.GetIdentity() + " time:0 input:0", "eval " + b.GetIdentity() + " time:0 input:3"}));
}

TEST_F(Evaluation, AnimatedInputTakesItsValueAtTheNewTime)
{
    CZtUser_Item a = thing();
    const int input = a.ChannelIndex("probeInput");
    // Integer keys of 1 at time 0 and 9 at time 4. At time 1 the input is 1, not a value between
    // the keys: the earlier key holds until the next one. Past the last key, 9 holds.
    ASSERT_EQ(scene->setChannelKey(*a.raw(), input, 0.0, zolt::Value::integer(1)), ZT_OK);
    ASSERT_EQ(scene->setChannelKey(*a.raw(), input, 4.0, zolt::Value::integer(9)), ZT_OK);
    const struct {
        double time;
        const char* eval;
    } times[] = {{1.0, "time:1 input:1"}, {4.0, "time:4 input:9"}, {6.0, "time:6 input:9"}};
    for (const auto& t : times) {
        clearEvents();
        setTime(t.time);
        EXPECT_EQ(eventsStarting("eval "), (Strings{"eval " + a.GetIdentity() + " " + t.eval})) << t.time;
    }
}

TEST_F(Evaluation, ElementsOfARemovedItemAreDropped)
{
    CZtUser_Item a = thing();
    CZtUser_Item b = thing();
    // After a's removal, the mark evaluates b alone; a's element is gone.
    ASSERT_TRUE(CZtUser_Scene(scene.get()).RemItem(a));
    clearEvents();
    run("test.invalidate test.ProbeModifier");
    EXPECT_EQ(eventsStarting("eval "), (Strings{"eval " + b.GetIdentity() + " time:0 input:0"}));

    // A scene made current starts its evaluation over.
    clearEvents();
    zolt::Ref<zolt::Scene> other = host->newScene();
    CZtUser_Item c = make("ProbeThing");
    ASSERT_EQ(run("!channel.create probeInput integer item:" + c.GetIdentity()), ZT_OK);
    EXPECT_EQ(eventsStarting("eval "), (Strings{"eval " + c.GetIdentity() + " time:0 input:0"}));
    clearEvents();
    // Switching back to the first scene starts its evaluation over. Only b runs, since a was
    // removed.
    ASSERT_TRUE(host->setCurrentScene(scene.get()));
    host->evaluator().settle();
    EXPECT_EQ(eventsStarting("eval "), (Strings{"eval " + b.GetIdentity() + " time:0 input:0"}));
}

} // namespace
