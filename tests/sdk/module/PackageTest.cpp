// Item packages: lazy set-up after initialize, instances and their lifecycle calls.

#include "ModuleFixture.h"
#include "zolt/sdk/IZtTexture.h"
#include "zolt/server/Registration.h"

using Strings = std::vector<std::string>;

TEST_F(ModuleFixture, PackageIsMadeOnFirstNeedAndSetsChannelsUpOnce)
{
    // Installing makes no object; the first scene event needs the listener.
    EXPECT_EQ(countOf("package made"), 0);
    // The first scene needs the package's listener, so the package object is made here once; with
    // no TestThing yet, channels are not set up.
    newScene();
    EXPECT_EQ(countOf("package made"), 1);
    EXPECT_EQ(countOf("setup channels"), 0); // no item of the type yet

    clearEvents();
    // Two creations: channels are set up only before the first item, then each item gets attach,
    // initialize and add, in that order.
    ASSERT_EQ(host->commandService().execute("test.create"), ZT_OK);
    ASSERT_EQ(host->commandService().execute("test.create"), ZT_OK);
    EXPECT_TRUE(inOrder({"setup channels", "attach", "initialize TestThing001", "add TestThing001", "attach",
        "initialize TestThing002", "add TestThing002"}));
    EXPECT_EQ(countOf("setup channels"), 1);
    EXPECT_EQ(countOf("package made"), 0); // one object serves package and listener

    zolt::Item* item = scene->findItem("TestThing001");
    ASSERT_NE(item, nullptr);
    int count = item->channelIndex("testCount");
    int label = item->channelIndex("testLabel");
    ASSERT_GE(count, 0);
    ASSERT_GE(label, 0);
    // testCount was added as internal and testLabel was not; reflSpec comes from advancedMaterial,
    // the type named in the "super" tag.
    EXPECT_TRUE(item->channel(count)->def().internal);
    EXPECT_FALSE(item->channel(label)->def().internal);
    EXPECT_GE(item->channelIndex("reflSpec"), 0); // the super type's channel
    EXPECT_TRUE(item->instance());
}

TEST_F(ModuleFixture, InstanceLifecycleCallsComeInOrder)
{
    newScene();
    zolt::Item& a = make("TestThing");
    zolt::Item& b = make("TestThing");
    CZtUser_Item wb(&b);
    CZtUser_ChannelWrite write;
    ASSERT_TRUE(write.from(wb));
    // Only b gets the label "fail-load", so afterLoad succeeds for a and returns the instance's
    // thrown code for b.
    ASSERT_TRUE(write.Set(wb, "testLabel", "fail-load"));

    zolt::ItemPackage& pkg = *host->itemTypes().type(a.type())->package();
    EXPECT_EQ(pkg.postLoad(*scene), ZT_OK);
    EXPECT_EQ(pkg.afterLoad(a), ZT_OK);
    // A code thrown by the instance is the call's result.
    EXPECT_EQ(pkg.afterLoad(b), 0x80000055u);

    // Removing a records remove, then doomed, then cleanup, all after its earlier lifecycle lines,
    // while b is left alone.
    EXPECT_EQ(scene->removeItem(a), ZT_OK);
    EXPECT_TRUE(inOrder({"initialize TestThing001", "post load", "after load TestThing001", "remove TestThing001",
        "doomed TestThing001", "cleanup TestThing001"}));
    EXPECT_EQ(countOf("cleanup TestThing002"), 0);

    // Closing the scene drops the remaining instance the same way.
    host->closeScene(*scene);
    // b still gets doomed before cleanup when the scene closes.
    EXPECT_TRUE(inOrder({"after load TestThing002", "doomed TestThing002", "cleanup TestThing002"}));
    EXPECT_EQ(countOf("remove TestThing002"), 0); // closing tells no listener
}

TEST_F(ModuleFixture, PackageAnswersWhatItsInstancesOffer)
{
    zolt::Ref<zt::ServerObject> pkg = loaded().module->server("TestThing")->NewObject();
    ASSERT_TRUE(pkg);
    auto* ifc = pkg->Query<IZtPackage>();
    ASSERT_NE(ifc, nullptr);
    struct Case {
        const char* guid;
        ZtResult expected;
    };
    // Only the interfaces an instance offers (package instance, UI value hints, static
    // description) get ZT_OK; the command, the listener and a string that is no GUID get ZT_FALSE.
    const Case cases[] = {
        {IZtPackageInstance::GUID, ZT_OK},
        {IZtUIValueHints::GUID, ZT_OK},
        {IZtStaticDesc::GUID, ZT_OK},
        {IZtCommand::GUID, ZT_FALSE},
        {IZtSceneItemListener::GUID, ZT_FALSE},
        {"not a guid", ZT_FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ifc->TestInterface(c.guid), c.expected) << c.guid;

    // Attach hands out a new instance each time, with one reference for the caller.
    zolt::RefObject* first = nullptr;
    zolt::RefObject* second = nullptr;
    ASSERT_EQ(ifc->Attach(&first), ZT_OK);
    ASSERT_EQ(ifc->Attach(&second), ZT_OK);
    ASSERT_NE(first, nullptr);
    // Each Attach makes a distinct object with one reference, which the caller must release;
    // ServerOf shows that the spawner test.ThingInstance made it.
    EXPECT_NE(first, second);
    EXPECT_EQ(first->refCount(), 1u);
    EXPECT_NE(zt::Details::ServerOf("test.ThingInstance", first), nullptr);
    first->release();
    second->release();
}

TEST_F(ModuleFixture, ItemInstanceServesItsFormCommandList)
{
    newScene();
    zolt::Item& item = make("TestThing");
    zt::UIValueView view{zolt::Ref<zolt::RefObject>(&item)};
    ASSERT_TRUE(view.test());
    EXPECT_EQ(view.flags(), ZT_UIVALUE_FORMLIST);
    std::string id = zt::Quote(item.identity());
    // Both form commands name the item through zt::Quote of its identity, followed by the argument
    // each one sets.
    EXPECT_EQ(view.formCommands(), (Strings{"test.echo " + id + " Count:?", "test.echo " + id + " Label:{Go}"}));
    // An item without an instance has no hints.
    EXPECT_FALSE(zt::UIValueView(zolt::Ref<zolt::RefObject>(&make("videoStill"))).test());
}

TEST_F(ModuleFixture, ItemOffersItsInstanceInterfacesByGuid)
{
    newScene();
    zolt::Item& item = make("TestThing");
    const struct {
        const char* guid;
        bool offered;
    } cases[] = {
        {IZtPackageInstance::GUID, true},
        {IZtUIValueHints::GUID, true},
        {IZtCommand::GUID, false},
        {IZtTexture::GUID, false},
    };
    for (const auto& c : cases) {
        // The item answers a GUID query through its instance, so only the instance's interfaces
        // are found, and the pointer equals the one the instance returns itself.
        zt::IZtInterface* ifc = zt::UnkQuery(&item, c.guid);
        EXPECT_EQ(ifc != nullptr, c.offered) << c.guid;
    }
    EXPECT_EQ(zt::UnkQuery<IZtUIValueHints>(&item), zt::UnkQuery(item.instance().get(), IZtUIValueHints::GUID));
    EXPECT_EQ(zt::UnkQuery(&make("videoStill"), IZtUIValueHints::GUID), nullptr) << "no instance";
}
