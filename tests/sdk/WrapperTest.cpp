// Handles, items and types, scenes, selection, aliases and threads through the SDK
// wrappers.

#include "HostFixture.h"

#include <regex>
#include <utility>
#include <thread>

#include "zolt/core/TextureLayer.h"

namespace {

// Every TEST_F below runs against HostFixture, which supplies the host, the scene the tests treat
// as current, and the make and value helpers; this class adds nothing of its own.
class Wrappers : public HostFixture {};

TEST_F(Wrappers, CopiesShareTheObject)
{
    CZtUser_Item a = make("Parvex");
    // The checks compare against this starting count, so references held elsewhere do not matter;
    // only the changes the wrappers cause are tested.
    unsigned base = a.raw()->refCount();
    // Copying a wrapper adds one reference to the same item instead of making a new item, so the
    // count rises by one and both copies compare equal.
    CZtUser_Item b = a;
    EXPECT_EQ(a.raw()->refCount(), base + 1);
    EXPECT_EQ(a, b);
    // A rename through one copy shows through the other because both wrap the single item.
    ASSERT_TRUE(b.SetName("Shared") == ZT_OK);
    EXPECT_EQ(a.Name(), "Shared");
    // clear drops only this wrapper's reference; a still holds the item and the count goes back to
    // base.
    b.clear();
    EXPECT_FALSE(b.test());
    EXPECT_EQ(a.raw()->refCount(), base);

    // get hands out a reference of its own, so the count rises to base + 1 and the caller must
    // release it, as the next line does.
    zolt::Item* handed = a.get();
    EXPECT_EQ(a.raw()->refCount(), base + 1);
    handed->release();

    // A default-built wrapper holds no item, and each call answers with its failure value: -1 for
    // type and channel index, an empty identity, ZTRC_INVALIDARG for a rename and nullptr from
    // get.
    CZtUser_Item none;
    EXPECT_FALSE(none.test());
    EXPECT_EQ(none.Type(), -1);
    EXPECT_EQ(none.ChannelIndex("x"), -1);
    EXPECT_EQ(none.GetIdentity(), "");
    EXPECT_EQ(none.SetName("x"), ZTRC_INVALIDARG);
    EXPECT_EQ(none.get(), nullptr);
}

TEST_F(Wrappers, IdentitiesAndUniqueNames)
{
    // An identity is word characters ending in three digits, and the loop also checks that it
    // starts with the type name, so Parvex items get ids such as Parvex001.
    const std::regex identity("[A-Za-z0-9_]*[0-9]{3}");
    std::set<std::string> seen;
    for (const char* type : {"Parvex", "Parvex", "ParvexOutput", "imageMap", "mask", "Parvex"}) {
        CZtUser_Item it = make(type);
        std::string id = it.GetIdentity();
        EXPECT_TRUE(std::regex_match(id, identity)) << id;
        EXPECT_TRUE(zolt::Scene::validIdentity(id)) << id;
        // Identities stay unique across repeated types, since inserting a duplicate into seen
        // would fail.
        EXPECT_TRUE(seen.insert(id).second) << id;
        EXPECT_EQ(id.rfind(type, 0), 0u) << id;
    }
    // Three Parvex items were made, and one of them is Parvex003; ParvexOutput items cannot hold
    // that id because theirs must start with ParvexOutput.
    EXPECT_TRUE(seen.count("Parvex003"));

    // validIdentity accepts letters, digits, underscores and dots with at least three trailing
    // digits, even a bare 001. It refuses two trailing digits, spaces, quotes, braces, colons,
    // backslashes, a trailing newline and the empty string.
    const struct {
        const char* id;
        bool valid;
    } ids[] = {{"Parvex001", true}, {"a_b.c012", true}, {"001", true}, {"Parvex01", false},
        {"Par vex001", false}, {"Par\"vex001", false}, {"Par{vex001", false}, {"Par}vex001", false},
        {"Par:vex001", false}, {"Par\\vex001", false}, {"Parvex001\n", false}, {"", false}};
    for (const auto& c : ids)
        EXPECT_EQ(zolt::Scene::validIdentity(c.id), c.valid) << c.id;

    int type = CZtUser_SceneService().ItemType("mask");
    // newItem takes an identity the caller chooses only if it is valid and not yet in use;
    // otherwise it answers false.
    EXPECT_TRUE(scene->newItem(type, "Chosen123"));
    EXPECT_FALSE(scene->newItem(type, "Chosen123")) << "identities are unique";
    EXPECT_FALSE(scene->newItem(type, "bad id"));

    // Names, unlike identities, may repeat; GetUniqueName adds " (n)" for later holders of a name
    // while Name still returns the plain text.
    CZtUser_Item a = make("Parvex"), b = make("Parvex"), c = make("Parvex");
    a.SetName("Wood012");
    b.SetName("Wood012");
    c.SetName("Wood012");
    EXPECT_EQ(a.GetUniqueName(), "Wood012");
    EXPECT_EQ(b.GetUniqueName(), "Wood012 (2)");
    EXPECT_EQ(c.GetUniqueName(), "Wood012 (3)");
    EXPECT_EQ(b.Name(), "Wood012");
    // A unique name is kept once given: after a leaves, b stays "Wood012 (2)", and c, renamed
    // again, takes the freed plain name instead of keeping "(3)".
    a.SetName("Stone");
    c.SetName("Wood012");
    EXPECT_EQ(c.GetUniqueName(), "Wood012") << "the name is free again";
    CZtUser_Item found;
    // GetItem finds an item either by its unique name or by its identity.
    ASSERT_TRUE(CZtUser_Scene(scene.get()).GetItem("Wood012 (2)", found));
    EXPECT_EQ(found, b);
    ASSERT_TRUE(CZtUser_Scene(scene.get()).GetItem(b.GetIdentity(), found));
    EXPECT_EQ(found, b);
}

TEST_F(Wrappers, TypesAndTheirChannels)
{
    CZtUser_SceneService svc;
    const struct {
        const char* type;
        const char* super;
        bool isA;
    } isA[] = {
        {"Parvex", "advancedMaterial", true},
        {"Parvex", "textureLayer", true},
        {"Parvex", "Parvex", true},
        {"advancedMaterial", "Parvex", false},
        {"ParvexOutput", "videoStill", true},
        {"ParvexOutput", "advancedMaterial", false},
        {"unrealShader", "defaultShader", false},
        {"txtrLocator", "locator", true},
        {"mask", "material.ParvexMaterial", false},
    };
    // IsA follows the super-type chain upward and counts a type as itself. It does not go
    // downward, so advancedMaterial is not a Parvex and ParvexOutput is not an advancedMaterial.
    for (const auto& c : isA) {
        CZtUser_Item it = make(c.type);
        EXPECT_EQ(it.IsA(svc.ItemType(c.super)), c.isA) << c.type << " isA " << c.super;
        EXPECT_EQ(it.Type(), svc.ItemType(c.type));
    }
    // An unregistered type name gives -1, so the last isA row compares against -1 and must come
    // out false.
    EXPECT_EQ(svc.ItemType("material.ParvexMaterial"), -1);
    std::string name;
    ASSERT_TRUE(svc.ItemTypeName(svc.ItemType("ParvexOutput"), name));
    EXPECT_EQ(name, "ParvexOutput");
    EXPECT_EQ(svc.ItemTypeSuper(svc.ItemType("ParvexOutput")), svc.ItemType("videoStill"));

    const struct {
        const char* type;
        std::vector<std::string> channels;
    } channels[] = {
        {"Parvex", {"reflSpec"}},
        {"ParvexOutput", {"colorspace", "imageStack"}},
        {"mask", {"ptag"}},
        {"imageMap", {"invert", "effect"}},
        {"txtrLocator", {"projType", "uvMap"}},
    };
    // Only presence is checked here: any index from 0 up passes.
    for (const auto& c : channels) {
        CZtUser_Item it = make(c.type);
        for (const std::string& ch : c.channels)
            EXPECT_GE(it.ChannelIndex(ch), 0) << c.type << " " << ch;
    }

    // Making an imageMap also makes its txtrLocator, which is reached through the item's
    // TextureLayer instance and lives in the same scene.
    CZtUser_Item map = make("imageMap");
    auto* layer = dynamic_cast<zolt::TextureLayer*>(map.raw()->instance().get());
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->locator(), nullptr);
    EXPECT_EQ(layer->locator()->type(), svc.ItemType("txtrLocator"));
    EXPECT_EQ(layer->locator()->scene(), scene.get());
}

// A package of the kind the servers layer installs: channels added once, lazily, and
// an instance per item.
class CountingPackage : public zolt::ItemPackage {
public:
    // The test expects this to run once per type, at the type's first item and not when the
    // package is set. Each SetInternal and SetDefault applies to the channel added just before it,
    // so Vdl.Refresh and pvxName are internal, Autoexport.Path is not, and level defaults to 0.5.
    // A channel typed by a value-type name, as Vdl.InternalData is, comes out as an Object channel
    // of that value type.
    void setupChannels(zolt::ItemType& type) override
    {
        ++setups;
        CZtUser_AddChannel add(zolt::makeRef<zolt::ChannelAdder>(type).get());
        add.NewChannel("Vdl.Refresh", "integer");
        add.SetInternal();
        add.NewChannel("pvxName", "string");
        add.SetInternal();
        add.NewChannel("Autoexport.Path", "string");
        add.NewChannel("level", "float");
        add.SetDefault(0.5, 0);
        add.NewChannel("Vdl.InternalData", "Vdl.DataSrv");
    }
    // Records each item's identity in the order the items are made and gives every item a fresh
    // ValueBox as its instance.
    zolt::Ref<zolt::RefObject> newInstance(zolt::Item& item) override
    {
        instances.push_back(item.identity());
        return zolt::makeRef<zolt::ValueBox>();
    }
    // setups counts setupChannels calls, and instances lists the identities newInstance was called
    // for.
    int setups = 0;
    std::vector<std::string> instances;
};

TEST_F(Wrappers, PackagesAddChannelsLazilyAndMakeInstances)
{
    auto package = zolt::makeRef<CountingPackage>();
    int type = host->itemTypes().lookup("Parvex");
    // The package is set before this test makes any Parvex, so setups must still be 0 until make
    // runs.
    host->itemTypes().type(type)->setPackage(package);
    EXPECT_EQ(package->setups, 0);
    CZtUser_Item a = make("Parvex");
    CZtUser_Item b = make("Parvex");
    // Two items were made but there was only one setup, because channels are added at the first
    // item only.
    EXPECT_EQ(package->setups, 1);
    EXPECT_EQ(package->instances, (std::vector<std::string>{a.GetIdentity(), b.GetIdentity()}));
    ASSERT_TRUE(a.raw()->instance());

    const zolt::Item& item = *a.raw();
    // Channels of the super type come before the ones the package adds.
    EXPECT_LT(item.channelIndex("reflSpec"), item.channelIndex("Vdl.Refresh")) << "super type's first";
    EXPECT_TRUE(item.channel(item.channelIndex("Vdl.Refresh"))->def().internal);
    EXPECT_FALSE(item.channel(item.channelIndex("Autoexport.Path"))->def().internal);
    EXPECT_EQ(value(a, "level"), zolt::Value::real(0.5));
    const zolt::ChannelDef& data = item.channel(item.channelIndex("Vdl.InternalData"))->def();
    EXPECT_EQ(data.type, zolt::ChannelType::Object);
    EXPECT_EQ(data.valueType, "Vdl.DataSrv");

    // An object channel reads as false until an object is written to it. ValueObj then stores that
    // very object, which reads back with the same pointer, and it refuses a non-object channel
    // such as level with ZTRC_INVALIDARG.
    CZtUser_ChannelRead r;
    r.from(a);
    CZtUser_Value v;
    EXPECT_FALSE(r.Object(a, "Vdl.InternalData", v)) << "holds no object yet";
    CZtUser_ChannelWrite w;
    w.from(a);
    auto obj = zolt::makeRef<zolt::ValueBox>();
    ASSERT_EQ(w.ValueObj(a, a.ChannelIndex("Vdl.InternalData"), obj), ZT_OK);
    ASSERT_TRUE(r.Object(a, "Vdl.InternalData", v));
    EXPECT_TRUE(v.IsObject());
    EXPECT_EQ(v.Object().get(), obj.get());
    EXPECT_EQ(w.ValueObj(a, a.ChannelIndex("level"), obj), ZTRC_INVALIDARG);
}

TEST_F(Wrappers, ScenesAndTheCurrentOne)
{
    // The current scene is the fixture's, which already holds one polyRender item named Render and
    // three textureLayer items.
    CZtSceneSelection sel;
    CZtUser_Scene current;
    ASSERT_TRUE(sel.Get(current));
    EXPECT_EQ(current.raw(), scene.get());
    CZtUser_SceneService svc;
    int render = svc.ItemType("polyRender");
    ASSERT_EQ(current.ItemCount(render), 1u);
    CZtUser_Item r;
    ASSERT_TRUE(current.GetItem(render, 0, r));
    EXPECT_EQ(r.Name(), "Render");
    EXPECT_EQ(current.ItemCount(svc.ItemType("textureLayer")), 3u);

    // A new scene becomes current. Closing it makes the earlier scene current again, and closing
    // that one leaves no current scene.
    zolt::Ref<zolt::Scene> second = host->newScene(false);
    ASSERT_TRUE(sel.Get(current));
    EXPECT_EQ(current.raw(), second.get());
    EXPECT_EQ(current.ItemCount(render), 0u);
    ASSERT_EQ(host->closeScene(*second), ZT_OK);
    ASSERT_TRUE(sel.Get(current));
    EXPECT_EQ(current.raw(), scene.get());
    ASSERT_EQ(host->closeScene(*scene), ZT_OK);
    EXPECT_FALSE(sel.Get(current));
    // An item can outlive its scene through a wrapper, but it then reports no scene, so GetContext
    // fails.
    EXPECT_FALSE(r.raw()->scene()) << "items of a closed scene belong to none";
    CZtUser_Scene of;
    EXPECT_FALSE(r.GetContext(of));
}

TEST_F(Wrappers, SelectionPacketsAndTime)
{
    CZtUser_SelectionService sel;
    // LookupType answers 0 for an unknown type name, so 0 marks failure.
    unsigned itemType = sel.LookupType("item");
    ASSERT_NE(itemType, 0u);
    EXPECT_EQ(sel.LookupType("nonsense"), 0u);
    CZtUser_ItemPacketTranslation pkt;
    ASSERT_TRUE(sel.GetImplementation(itemType, pkt));
    CZtUser_Item a = make("mask"), b = make("Parvex"), c = make("ParvexOutput");
    // Selecting a again does not add it twice: the count stays at 3 and a moves to the end of the
    // order, after b and c.
    for (CZtUser_Item* it : {&a, &b, &c, &a})
        ASSERT_EQ(sel.Select(itemType, pkt.Packet(*it)), ZT_OK);
    ASSERT_EQ(sel.Count(itemType), 3);
    std::vector<std::string> order;
    // ScanLoop walks the selection in order, starting from nullptr and ending when it returns
    // nullptr.
    for (void* p = sel.ScanLoop(itemType, nullptr); p; p = sel.ScanLoop(itemType, p)) {
        CZtUser_Item it;
        ASSERT_TRUE(pkt.GetItem(p, it));
        order.push_back(it.GetIdentity());
    }
    EXPECT_EQ(order, (std::vector<std::string>{b.GetIdentity(), c.GetIdentity(), a.GetIdentity()}));
    CZtUser_Item recent;
    // Recent is the packet selected last, here the repeated a.
    ASSERT_TRUE(pkt.GetItem(sel.Recent(itemType), recent));
    EXPECT_EQ(recent, a);
    ASSERT_EQ(sel.Deselect(itemType, pkt.Packet(c)), ZT_OK);
    // A second deselect of the same packet finds nothing to remove.
    EXPECT_EQ(sel.Deselect(itemType, pkt.Packet(c)), ZTRC_NOTFOUND);
    ASSERT_EQ(sel.Clear(itemType), ZT_OK);
    // After Clear there is no recent packet.
    EXPECT_EQ(sel.Recent(itemType), nullptr);

    unsigned vmap = sel.LookupType("vmap");
    CZtLoc_VMapPacketTranslation vt;
    ASSERT_TRUE(sel.GetImplementation(vmap, vt));
    // A translation for one selection type is refused for another, so the vmap translation cannot
    // serve item packets.
    EXPECT_FALSE(sel.GetImplementation(itemType, vt));
    sel.Select(vmap, vt.Packet("UVChannel_2"));
    std::string name;
    ASSERT_EQ(vt.Name(sel.Recent(vmap), name), ZT_OK);
    EXPECT_EQ(name, "UVChannel_2");

    ASSERT_EQ(sel.SetTime(1.5), ZT_OK);
    EXPECT_DOUBLE_EQ(sel.GetTime(), 1.5);
}

TEST_F(Wrappers, RecentPacketSurvivesTheClearThatReselectsIt)
{
    // The way the plug-in makes the host rebuild what depends on the item selection:
    // take the recent packet, clear the type, select that packet again.
    CZtUser_SelectionService sel;
    unsigned itemType = sel.LookupType("item");
    CZtUser_ItemPacketTranslation pkt;
    ASSERT_TRUE(sel.GetImplementation(itemType, pkt));
    CZtUser_Item a = make("Parvex"), b = make("mask");
    {
        // shortLived is destroyed at the end of this block, yet its packets stay usable while they
        // are selected.
        CZtUser_ItemPacketTranslation shortLived; // its packets live on only while selected
        ASSERT_TRUE(shortLived.autoInit());
        ASSERT_EQ(sel.Select(itemType, shortLived.Packet(a)), ZT_OK);
        ASSERT_EQ(sel.Select(itemType, shortLived.Packet(b)), ZT_OK);
    }
    // held counts b's references while its packet is selected, including the reference that packet
    // holds.
    unsigned held = b.raw()->refCount();
    void* recent = sel.Recent(itemType);
    // Clear does not release the cleared packets at once, so recent still points at a live packet
    // holding b and can be selected again.
    ASSERT_EQ(sel.Clear(itemType), ZT_OK);
    EXPECT_EQ(b.raw()->refCount(), held) << "the cleared packet still holds its item";
    ASSERT_EQ(sel.Select(itemType, recent), ZT_OK);
    ASSERT_EQ(sel.Count(itemType), 1);
    CZtUser_Item again;
    ASSERT_TRUE(pkt.GetItem(sel.Recent(itemType), again));
    EXPECT_EQ(again, b);
    // Drops again's reference so that the count check below sees only the packet's hold.
    again.clear();

    // The same for a packet deselected on its own.
    ASSERT_EQ(sel.Deselect(itemType, recent), ZT_OK);
    EXPECT_EQ(b.raw()->refCount(), held);
    ASSERT_EQ(sel.Select(itemType, recent), ZT_OK);
    ASSERT_TRUE(pkt.GetItem(sel.Recent(itemType), again));
    EXPECT_EQ(again, b);

    // The next clear that drops packets lets the earlier ones go.
    ASSERT_EQ(sel.Select(itemType, pkt.Packet(a)), ZT_OK);
    ASSERT_EQ(sel.Clear(itemType), ZT_OK);
    // Clearing an empty selection still answers ZT_OK.
    ASSERT_EQ(sel.Clear(itemType), ZT_OK);
    EXPECT_EQ(sel.Count(itemType), 0);
}

TEST_F(Wrappers, CinemaSelectionHoldsTheCurrentScene)
{
    CZtUser_SelectionService sel;
    unsigned cinema = sel.LookupType("cinema");
    ASSERT_NE(cinema, 0u);
    // The cinema selection holds one packet while any scene is current and none when no scene is.
    EXPECT_EQ(sel.Count(cinema), 1) << "the fixture's scene is current";
    zolt::Ref<zolt::Scene> second = host->newScene(false);
    EXPECT_EQ(sel.Count(cinema), 1) << "one packet whichever scene is current";
    // setCurrentScene switches back to the fixture's scene without changing the count.
    ASSERT_TRUE(host->setCurrentScene(scene.get()));
    EXPECT_EQ(sel.Count(cinema), 1);
    // Closing the current scene makes the remaining scene current.
    ASSERT_EQ(host->closeScene(*scene), ZT_OK);
    EXPECT_EQ(sel.Count(cinema), 1) << "the other scene became current";
    ASSERT_EQ(host->closeScene(*second), ZT_OK);
    EXPECT_EQ(host->currentScene(), nullptr);
    EXPECT_EQ(sel.Count(cinema), 0);
    // A new scene made with the default argument becomes current and refills the cinema selection.
    host->newScene();
    EXPECT_EQ(sel.Count(cinema), 1);
}

TEST_F(Wrappers, AliasesResolveToLocalPaths)
{
    // set takes an alias name and a folder and refuses a name with no colon.
    ASSERT_TRUE(host->aliases().set("kit_ParvexPlugin:", "/opt/kit/"));
    EXPECT_FALSE(host->aliases().set("noColon", "/x"));
    // A name matched by no path (paths match at their first ':'), and an empty folder, which
    // would name the root folder, set nothing.
    for (const auto& [name, folder] : {std::pair{"a:b:", "/x"}, {"::", "/x"}, {"e:", ""}}) {
        EXPECT_FALSE(host->aliases().set(name, folder)) << name << " " << folder;
        std::string out = "untouched";
        // A refused set leaves nothing to resolve, and a failed resolve leaves the output string
        // as it was.
        EXPECT_FALSE(host->aliases().resolve(std::string(name) + "etc", out)) << name;
        EXPECT_EQ(out, "untouched");
    }
    // ToLocalAlias replaces the alias with its folder. A slash right after the alias is not
    // doubled with the folder's trailing slash, so kit_ParvexPlugin:/extra64 gives
    // /opt/kit/extra64. Unknown aliases and plain paths answer ZTRC_NOTFOUND and leave the path
    // unchanged.
    const struct {
        const char* text;
        ZtResult rc;
        const char* path;
    } cases[] = {
        {"kit_ParvexPlugin:", ZT_OK, "/opt/kit/"},
        {"kit_ParvexPlugin:extra64/libparvex_gpurend.dylib", ZT_OK, "/opt/kit/extra64/libparvex_gpurend.dylib"},
        {"kit_ParvexPlugin:/extra64", ZT_OK, "/opt/kit/extra64"},
        {"kit_Other:", ZTRC_NOTFOUND, "untouched"},
        {"/plain/path", ZTRC_NOTFOUND, "untouched"},
    };
    CZtUser_FileService fs;
    for (const auto& c : cases) {
        std::string path = "untouched";
        EXPECT_EQ(fs.ToLocalAlias(c.text, path), c.rc) << c.text;
        EXPECT_EQ(path, c.path) << c.text;
    }
}

TEST_F(Wrappers, MainThreadAndMutexes)
{
    CZtUser_ThreadService ts;
    // IsMainThread is true on the test's own thread and false on a thread started from it.
    EXPECT_TRUE(ts.IsMainThread());
    bool otherIsMain = true;
    std::thread([&] { otherIsMain = ts.IsMainThread(); }).join();
    EXPECT_FALSE(otherIsMain);

    CZtMutexLock lock;
    long counter = 0;
    // Each pass reads counter, yields, then writes it back plus one. The yield invites the other
    // thread in between, so any gap in the locking would lose updates and leave the total below 2
    // × 20000 = 40000.
    auto work = [&] {
        for (int i = 0; i < 20000; ++i) {
            // The lock is held for the life of held and released at the end of each pass.
            CZtArmLockedMutex held(lock);
            long v = counter;
            std::this_thread::yield();
            counter = v + 1;
        }
    };
    std::thread t1(work), t2(work);
    t1.join();
    t2.join();
    EXPECT_EQ(counter, 40000);
}

TEST(NoHost, WrappersFailWithoutAHost)
{
    // This uses TEST rather than TEST_F, so no fixture makes a host and Host::current is null.
    ASSERT_EQ(zolt::Host::current(), nullptr);
    // Each wrapper reports failure in its own way: test is false, the result code is a failure,
    // getters answer false, the type lookup gives -1 and IsMainThread is false.
    CZtUser_CommandService cmd;
    EXPECT_FALSE(cmd.test());
    EXPECT_TRUE(ZtFailed(cmd.ExecuteArgString(0xFFFFFFFFu, 0, "dialog.open")));
    CZtUser_Scene scene;
    EXPECT_FALSE(CZtSceneSelection().Get(scene));
    EXPECT_EQ(CZtUser_SceneService().ItemType("Parvex"), -1);
    CZtReadUserValue rv;
    EXPECT_FALSE(rv.Query("parvex.engine"));
    CZtUser_Message msg;
    EXPECT_FALSE(CZtUser_StdDialogService().MessageAllocate(msg));
    EXPECT_FALSE(CZtUser_ThreadService().IsMainThread());
    // Locking needs no host; the test only requires this to return.
    CZtMutexLock lock;
    CZtArmLockedMutex held(lock);
}

} // namespace
