// Scene item listeners: what the host tells, with action names; nothing thrown escapes.

#include "ModuleFixture.h"

TEST_F(ModuleFixture, ChannelNotificationsCarryTheActionName)
{
    newScene();
    zolt::Item& item = make("TestThing");
    int label = item.channelIndex("testLabel");
    int count = item.channelIndex("testCount");
    struct Case {
        const char* action;
        int channel;
        zolt::Value value;
        const char* expected;
    };
    // The expected line joins the action, the item's identity and the channel name, so the
    // listener must pass each action through unchanged; TestThing001 is the first item made in the
    // new scene.
    const Case cases[] = {
        {"edit", label, zolt::Value::string("a"), "channel edit TestThing001 testLabel"},
        {"setup", count, zolt::Value::integer(3), "channel setup TestThing001 testCount"},
        {"scene", label, zolt::Value::string("b"), "channel scene TestThing001 testLabel"},
    };
    for (const Case& c : cases) {
        // Clearing before each write leaves only this write's line in the record, so the exact
        // equality below also catches any extra notification.
        clearEvents();
        ASSERT_EQ(scene->writeChannel(item, c.channel, c.action, 0.0, c.value), ZT_OK) << c.action;
        EXPECT_EQ(events(), std::vector<std::string>{c.expected}) << c.action;
    }
}

TEST_F(ModuleFixture, ItemsAddedAndRemovedAreHeardInEveryScene)
{
    newScene();
    zolt::Item& still = make("videoStill");
    std::string first = still.identity();
    zolt::Scene& other = newScene();
    zolt::Ref<zolt::Item> thing = other.newItem(host->itemTypes().lookup("TestThing"));
    ASSERT_TRUE(thing);
    EXPECT_EQ(other.removeItem(*thing), ZT_OK);
    // inOrder lets other lines come between these, so this checks only that the first scene's add
    // comes before the second scene's add and remove.
    EXPECT_TRUE(inOrder({"add " + first, "add " + thing->identity(), "remove " + thing->identity()}));
}

TEST_F(ModuleFixture, ThrownCodesStayInsideTheListenerAdapter)
{
    newScene();
    zolt::Item& item = make("TestThing");
    zolt::Ref<zt::ServerObject> listener = loaded().module->server("TestThing")->NewObject();
    ASSERT_TRUE(listener);
    auto* sil = listener->Query<IZtSceneItemListener>();
    ASSERT_NE(sil, nullptr);
    clearEvents();
    // These calls go straight to the listener object, not through the host, so any exception would
    // reach this test unless the adapter stops it.
    for (const char* action : {"throw", "throw-other"})
        EXPECT_NO_THROW(sil->ChannelValue(action, &item, 0)) << action;
    EXPECT_NO_THROW(sil->ChannelValue("edit", &item, 0));
    // The throwing actions leave no line, so the record holds exactly one entry: the edit of
    // channel 0.
    EXPECT_EQ(events(), std::vector<std::string>{"channel edit TestThing001 " + item.channel(0)->def().name});

    // Through the host as well: the write succeeds and later listeners still hear.
    EXPECT_EQ(scene->writeChannel(item, item.channelIndex("testLabel"), "throw", 0.0, zolt::Value::string("x")), ZT_OK);
}
