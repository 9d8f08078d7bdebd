/*
 * Gives each test a fresh host with the one process-wide test module installed, and reads the
 * module's call record through its exported C functions found with dlsym. loaded() loads the
 * module on first use and freezes the startup record at that moment. SetUp then clears the record,
 * so tests see only what they cause. Other helpers make scenes, items, commands and queries
 * through the host, and inOrder and countOf search the record.
 */
#include "ModuleFixture.h"

#include <dlfcn.h>

#include <algorithm>
#include <sstream>

void ModuleFixture::SetUp()
{
    ASSERT_TRUE(loaded().module);
    clearEvents(); // each test reads only what it caused
    host = std::make_unique<zolt::Host>();
    host->makeCurrent();
    ASSERT_EQ(zt::InstallModule(*host, *loaded().module), ZT_OK);
}

void ModuleFixture::TearDown()
{
    // The scene is released before the host that made it, so it never outlives its host.
    scene.reset();
    host.reset();
}

zt::LoadedModule& ModuleFixture::loaded()
{
    // Static, so one load serves every test in the process; if loading fails, module.module stays
    // empty and the next call tries again.
    static zt::LoadedModule module;
    if (!module.module) {
        std::string error;
        EXPECT_EQ(zt::LoadModule(TESTMODULE_PATH, module, &error), ZT_OK) << error;
        // Called right after loading, so its static copy captures the initialize lines before any
        // test clears the record.
        startupEvents();
    }
    return module;
}

const std::vector<std::string>& ModuleFixture::startupEvents()
{
    static const std::vector<std::string> atLoad = events();
    return atLoad;
}

std::vector<std::string> ModuleFixture::events()
{
    using EventsFn = const char* (*)();
    // A missing symbol yields an empty record instead of a crash.
    auto fn = reinterpret_cast<EventsFn>(dlsym(loaded().handle, "testmodule_Events"));
    std::vector<std::string> out;
    if (!fn)
        return out;
    std::istringstream in(fn());
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

void ModuleFixture::clearEvents()
{
    using ClearFn = void (*)();
    if (auto fn = reinterpret_cast<ClearFn>(dlsym(loaded().handle, "testmodule_ClearEvents")))
        fn();
}

bool ModuleFixture::inOrder(const std::vector<std::string>& lines)
{
    std::vector<std::string> all = events();
    auto at = all.begin();
    for (const std::string& line : lines) {
        // Each search starts just past the previous match: for lines {"a","b"}, a record a,x,b
        // gives true, and a record b,a gives false because b is not found after a.
        at = std::find(at, all.end(), line);
        if (at == all.end())
            return false;
        ++at;
    }
    return true;
}

int ModuleFixture::countOf(const std::string& line)
{
    std::vector<std::string> all = events();
    return static_cast<int>(std::count(all.begin(), all.end(), line));
}

zolt::Scene& ModuleFixture::newScene()
{
    scene = host->newScene();
    return *scene;
}

zolt::Item& ModuleFixture::make(const std::string& typeName)
{
    zolt::Ref<zolt::Item> item = host->currentScene()->newItem(host->itemTypes().lookup(typeName));
    EXPECT_TRUE(item) << typeName;
    return *item; // the scene holds it
}

zolt::Ref<zt::ServerCommand> ModuleFixture::command(const std::string& text)
{
    zolt::Ref<zolt::Command> cmd;
    EXPECT_EQ(host->commandService().newCommand(text, cmd), ZT_OK) << text;
    return zolt::refCast<zt::ServerCommand>(cmd);
}

std::vector<std::string> ModuleFixture::query(const std::string& text, ZtResult* rc)
{
    std::vector<std::string> out;
    zolt::Ref<zolt::Command> cmd;
    ZtResult r = host->commandService().newCommand(text, cmd);
    if (ZtSucceeded(r)) {
        zolt::Ref<zolt::ValueArray> values = zolt::makeRef<zolt::ValueArray>();
        // The query is for the argument the command text marked as queried.
        r = host->commandService().query(*cmd, static_cast<unsigned>(cmd->queriedArgument()), *values);
        for (int i = 0; i < values->count(); ++i)
            out.push_back(values->at(i).text());
    }
    if (rc)
        *rc = r;
    return out;
}
