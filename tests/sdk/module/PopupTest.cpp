// Argument popups: list popups rebuilt on every count, out-of-range names, item choice
// menus filtering the scene's items.

#include "ModuleFixture.h"

using Strings = std::vector<std::string>;

TEST_F(ModuleFixture, ListPopupRebuildsTheSameEntriesOnEveryCount)
{
    newScene();
    make("TestThing");
    zolt::Ref<zt::ServerCommand> cmd = command("test.echo TestThing001");
    zt::UIValueView popup = cmd->popup(2);
    ASSERT_TRUE(popup.test());
    EXPECT_EQ(popup.flags(), ZT_UIVALUE_POPUP);
    clearEvents();
    // Each count() rebuilds the entries, so two calls record two "popup update" lines while the
    // count stays 3.
    EXPECT_EQ(popup.count(), 3u);
    EXPECT_EQ(popup.count(), 3u);
    EXPECT_EQ(countOf("popup update"), 2);
    EXPECT_EQ(popup.userNames(), (Strings{"One", "Two", "Three"}));

    struct Case {
        unsigned index;
        const char* user;
        const char* internal;
        const char* tip;
    };
    // Index 1 has no tip and index 2 no internal name; indexes past the end, even 1000, give
    // "*O*O*B*" for both names and an empty tip instead of failing.
    const Case cases[] = {
        {0, "One", "one", "The first"},
        {1, "Two", "two", ""},
        {2, "Three", "Three", ""},      // internal name falls back to the user name
        {3, "*O*O*B*", "*O*O*B*", ""},  // past the end of both lists
        {1000, "*O*O*B*", "*O*O*B*", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(popup.userName(c.index), c.user) << c.index;
        EXPECT_EQ(popup.internalName(c.index), c.internal) << c.index;
        EXPECT_EQ(popup.toolTip(c.index), c.tip) << c.index;
    }
}

TEST_F(ModuleFixture, PopupsAreNewObjectsAndOnlyWhereTheCommandGivesOne)
{
    newScene();
    zolt::Ref<zt::ServerCommand> cmd = command("test.echo");
    zolt::Ref<zolt::RefObject> a;
    zolt::Ref<zolt::RefObject> b;
    ASSERT_EQ(cmd->uiValueHints(2, a), ZT_OK);
    ASSERT_EQ(cmd->uiValueHints(2, b), ZT_OK);
    // Each call makes a new object, and a count of 1 means only the caller's Ref holds it.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->refCount(), 1u); // the host holds the only reference
    // These indexes have no hints: each call returns ZTRC_NOTIMPL, leaves the Ref empty, and gives
    // a popup view whose test() fails.
    for (unsigned index : {1u, 3u, 4u, 99u}) {
        zolt::Ref<zolt::RefObject> none;
        EXPECT_EQ(cmd->uiValueHints(index, none), ZTRC_NOTIMPL) << index;
        EXPECT_FALSE(none) << index;
        EXPECT_FALSE(cmd->popup(index).test()) << index;
    }
}

TEST_F(ModuleFixture, ItemChoiceMenuOffersOnlyItsTypes)
{
    newScene();
    std::string thing1 = make("TestThing").identity();
    make("videoStill");
    std::string parvex = make("Parvex").identity();
    make("mask");
    std::string thing2 = make("TestThing").identity();

    zt::UIValueView menu = command("test.echo")->popup(0);
    ASSERT_TRUE(menu.test());
    EXPECT_EQ(menu.flags(), 0x18u);
    Strings offered;
    for (zolt::Item* item : menu.items(*scene))
        offered.push_back(item->identity());
    // The videoStill and mask items are left out; the TestThing and Parvex items come in the order
    // they were made.
    EXPECT_EQ(offered, (Strings{thing1, parvex, thing2}));
    // A list popup offers no items.
    EXPECT_TRUE(command("test.echo")->popup(2).items(*scene).empty());
}
