// Loading modules: the entry, the server table, the failures of the loader.

#include <dlfcn.h>

#include "ModuleFixture.h"
#include "zolt/server/Registration.h"

using Strings = std::vector<std::string>;

TEST_F(ModuleFixture, ServersAndSpawnersAreListedInRegistrationOrder)
{
    zt::Module& m = *loaded().module;
    EXPECT_EQ(m.serverNames(), (Strings{"test.echo", "test.fail", "test.create", "TestThing", "test.ThingInstance",
                                     "test.ProbeValue", "ValueClip"}));
    EXPECT_EQ(m.spawnerNames(), (Strings{"test.ThingInstance", "test.Widget"}));
    EXPECT_TRUE(m.isSpawnerOnly("test.Widget"));
    EXPECT_FALSE(m.isSpawnerOnly("test.ThingInstance"));
    EXPECT_FALSE(m.isSpawnerOnly("test.echo"));
    // One factory stands under both roles.
    EXPECT_EQ(m.server("test.ThingInstance"), m.spawner("test.ThingInstance"));
    EXPECT_EQ(m.server("test.Widget"), nullptr);
    EXPECT_EQ(m.server("TestThing")->InterfaceNames(), (Strings{"Package", "StaticDesc", "SceneItemListener"}));
}

TEST_F(ModuleFixture, EntryRunsInitializeOnceAndHandsOutTheSameModule)
{
    auto entry = reinterpret_cast<ZtModuleEntryFn>(dlsym(loaded().handle, zt::ZT_MODULE_ENTRY));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(startupEvents(), (Strings{"initialize begin", "initialize end"}));
    clearEvents();
    zt::Module* again = nullptr;
    ASSERT_EQ(entry(zt::ZT_SDK_VERSION, &again), ZT_OK);
    EXPECT_EQ(again, loaded().module.get());
    again->release();
    EXPECT_EQ(countOf("initialize begin"), 0); // not run again

    zt::Module* none = reinterpret_cast<zt::Module*>(0x1);
    EXPECT_EQ(entry(zt::ZT_SDK_VERSION + 1, &none), ZTRC_FAILED);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(entry(zt::ZT_SDK_VERSION, nullptr), ZTRC_INVALIDARG);
}

TEST_F(ModuleFixture, UnloadRunsTheModulesHooksNewestFirst)
{
    clearEvents();
    zt::LoadedModule copy = loaded();
    zt::UnloadModule(copy);
    EXPECT_EQ(events(), (Strings{"unload last", "unload throws", "unload first"})) << "a throwing hook stops none";
    EXPECT_FALSE(copy.module) << "the host's reference is dropped";

    // A module loaded again is unloaded the same way; an empty one does nothing.
    clearEvents();
    zt::LoadedModule again = loaded();
    zt::UnloadModule(again);
    EXPECT_EQ(countOf("unload first"), 1);
    zt::UnloadModule(again);
    EXPECT_EQ(countOf("unload first"), 1);

    EXPECT_THROW(zt::AddUnloadHook(nullptr), unsigned);
}

// What a host stopped by a signal runs: the interrupt hooks, newest first, and no unload
// hook. (It also makes the image savers of this test process refuse new files.)
TEST_F(ModuleFixture, InterruptCleanupRunsTheModulesInterruptHooksNewestFirst)
{
    clearEvents();
    zt::RunInterruptCleanup();
    EXPECT_EQ(events(), (Strings{"interrupt last", "interrupt throws", "interrupt first"}))
        << "a throwing hook stops none";
    EXPECT_THROW(zt::AddInterruptHook(nullptr), unsigned);
}

TEST_F(ModuleFixture, LoaderFailuresSayWhy)
{
    struct Case {
        const char* path;
        ZtResult expected;
    };
    const Case cases[] = {
        {"/nonexistent/libnothing.so", ZTRC_NOTFOUND},
        {ZOLTSDK_PATH, ZTRC_NOTFOUND},            // a library without the entry
        {FAILMODULE_PATH, ZTRC_OUTOFMEMORY},      // initialize throws this code
        {FAILMODULE_PATH, ZTRC_OUTOFMEMORY},      // and the entry keeps answering it
    };
    for (const Case& c : cases) {
        zt::LoadedModule out;
        std::string error;
        EXPECT_EQ(zt::LoadModule(c.path, out, &error), c.expected) << c.path;
        EXPECT_FALSE(out.module) << c.path;
        EXPECT_FALSE(error.empty()) << c.path;
    }
    // What the failed module registered before it threw is found nowhere.
    EXPECT_EQ(zt::FindServer("fail.thing"), nullptr);
    EXPECT_NE(zt::FindSpawner("test.Widget"), nullptr);
}

TEST_F(ModuleFixture, InstallHooksCommandsAndPackageTypes)
{
    EXPECT_TRUE(host->commands().has("test.echo"));
    EXPECT_TRUE(host->commands().has("test.fail"));
    EXPECT_TRUE(host->commands().has("test.create"));
    EXPECT_FALSE(host->commands().has("TestThing"));
    EXPECT_FALSE(host->commands().has("test.ThingInstance"));

    // The package's type did not exist: it is defined from the "super" tag.
    int thing = host->itemTypes().lookup("TestThing");
    ASSERT_GE(thing, 0);
    EXPECT_TRUE(host->itemTypes().isA(thing, host->itemTypes().lookup("advancedMaterial")));
    EXPECT_TRUE(host->itemTypes().type(thing)->package());

    // A second install into the same host finds the command names taken.
    EXPECT_EQ(zt::InstallModule(*host, *loaded().module), ZTRC_FAILED);
}

TEST_F(ModuleFixture, StaticTagsComeFromTheFactoryWithoutAnObject)
{
    clearEvents();
    zt::ServerFactory* f = loaded().module->server("TestThing");
    std::string value;
    ASSERT_TRUE(f->StaticTag("super", value));
    EXPECT_EQ(value, "advancedMaterial");
    ASSERT_TRUE(f->StaticTag("pkg.createCmd", value));
    EXPECT_EQ(value, "test.create");
    EXPECT_FALSE(f->StaticTag("isMaskItem", value));
    EXPECT_EQ(f->StaticTags().size(), 3u);
    EXPECT_EQ(countOf("package made"), 0);
}

TEST(InterfaceNames, GuidLookupRoundTrips)
{
    for (const char* name : {"Package", "PackageInstance", "SceneItemListener", "StaticDesc", "UIValueHints",
             "Command", "Attributes", "AttributesUI"}) {
        std::string guid = zt::LookupGUID(name);
        ASSERT_EQ(guid.size(), 36u) << name;
        EXPECT_EQ(zt::InterfaceName(guid), name);
        std::string lower = guid;
        for (char& ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(zt::InterfaceName(lower), name);
    }
    EXPECT_EQ(zt::LookupGUID("Nothing"), "");
    EXPECT_EQ(zt::InterfaceName("00000000-0000-0000-0000-000000000000"), "");
}
