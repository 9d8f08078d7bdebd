/*
 * Gives each test a fresh host with the probe module installed and a new scene, and reads the
 * module's call record through functions its library exports. The library is loaded once per
 * process and kept. Each SetUp makes a new host, installs the module into it and clears the
 * record; TearDown drops the scene reference before the host.
 */
#include "ProbeFixture.h"

#include <dlfcn.h>

#include <sstream>

void ProbeFixture::SetUp()
{
    ASSERT_TRUE(loaded().module);
    host = std::make_unique<zolt::Host>();
    host->makeCurrent();
    ASSERT_EQ(zt::InstallModule(*host, *loaded().module), ZT_OK);
    scene = host->newScene();
    clearEvents();
}

void ProbeFixture::TearDown()
{
    scene.reset();
    host.reset();
}

zt::LoadedModule& ProbeFixture::loaded()
{
    // Static, so a failed load leaves module empty and is tried again on the next call; here the
    // failure is only an expectation, and SetUp's assertion is what stops the test.
    static zt::LoadedModule module;
    if (!module.module) {
        std::string error;
        EXPECT_EQ(zt::LoadModule(PROBEMODULE_PATH, module, &error), ZT_OK) << error;
    }
    return module;
}

std::vector<std::string> ProbeFixture::events()
{
    using EventsFn = const char* (*)();
    // A library without this export gives an empty record instead of an error; clearEvents
    // likewise does nothing.
    auto fn = reinterpret_cast<EventsFn>(dlsym(loaded().handle, "testmodule_Events"));
    std::vector<std::string> out;
    std::istringstream in(fn ? fn() : "");
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

void ProbeFixture::clearEvents()
{
    using ClearFn = void (*)();
    if (auto fn = reinterpret_cast<ClearFn>(dlsym(loaded().handle, "testmodule_ClearEvents")))
        fn();
}

std::vector<std::string> ProbeFixture::eventsStarting(const std::string& prefix)
{
    std::vector<std::string> out;
    // rfind from position 0 can only match at the start, so this keeps exactly the lines that
    // begin with prefix.
    for (const std::string& line : events()) {
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line);
    }
    return out;
}

CZtUser_Item ProbeFixture::make(const std::string& typeName)
{
    CZtUser_Item item;
    EXPECT_TRUE(CZtUser_Scene(host->currentScene()).NewItem(typeName, item)) << typeName;
    return item;
}

ZtResult ProbeFixture::run(const std::string& text)
{
    return host->commandService().execute(text);
}

int ProbeFixture::intValue(const CZtUser_Item& item, const std::string& channel)
{
    CZtUser_ChannelRead read;
    EXPECT_TRUE(read.from(item));
    return read.IValue(item, channel);
}

void ProbeFixture::setTime(double time)
{
    host->selection().setTime(time);
    host->evaluator().settle();
}
