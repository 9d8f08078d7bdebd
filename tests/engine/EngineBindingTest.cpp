// The GPU build as the framework binds it: loaded with dlopen by path, the 26 names looked
// up, the version record checked; libraries lacking a name or reporting an old interface
// are refused.
#include "EngineHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>

using namespace pvxtest;

namespace {

// The full set of exports a binder resolves. missingNames tests each of the 26 and bindable
// refuses a library lacking any one.
const char* const kEngineNames[26] = {
    "parvexGetCurrentVersionImpl", "parvexContextInitImpl",     "parvexContextRelease",
    "parvexContextSetCallback",    "parvexContextMemoryFree",   "parvexContextTextureRelease",
    "parvexContextRestoreStates",  "parvexHandleInit",          "parvexHandleRelease",
    "parvexHandlePushOutputs",     "parvexHandleFlush",         "parvexHandleStart",
    "parvexHandleGetState",        "parvexHandleSwitchHard",    "parvexHandleStop",
    "parvexHandleGetOutputs",      "parvexHandlePushSetInput",  "parvexHandleGetDesc",
    "parvexHandleGetOutputDesc",   "parvexHandleGetInputDesc",  "parvexHandleSyncSetLabel",
    "parvexHandleSyncGetLabel",    "parvexHandleGetParentContext", "parvexHandleTransferCache",
    "parvexHandleSetUserData",     "parvexHandleGetUserData",
};

// Names come back in table order. An exact vector comparison, as in the last check of the
// completeness test, therefore depends on that order.
std::vector<std::string> missingNames(void* library)
{
    std::vector<std::string> missing;
    for (const char* name : kEngineNames)
        if (!dlsym(library, name))
            missing.push_back(name);
    return missing;
}

// What a binder accepts: every name present and an interface version of at least 0x10004.
bool bindable(void* library)
{
    // Checking every name first ensures the dlsym below returns non-null before it is called.
    if (!missingNames(library).empty())
        return false;
    auto getVersion = reinterpret_cast<decltype(&parvexGetCurrentVersionImpl)>(
        dlsym(library, "parvexGetCurrentVersionImpl"));
    EngineVersionInfo version{};
    getVersion(&version, PARVEX_ENGINE_INTERFACE_VERSION);
    // The version call's return value is ignored; only the reported interface version is compared.
    // The fixtures reporting 0x10003 and 0x10004 sit on either side of this threshold.
    return version.interfaceVersion >= PARVEX_ENGINE_INTERFACE_VERSION_MIN;
}

// Owns one dlopen handle, which is null when loading fails. The destructor closes only a non-null
// handle.
struct Library
{
    explicit Library(const char* path) : handle(dlopen(path, RTLD_LAZY)) {}
    ~Library()
    {
        if (handle)
            dlclose(handle);
    }
    void* handle;
};

} // namespace

TEST(EngineBinding, TheGpuBuildLoadsByPathAndReportsItsIdentity)
{
    std::string path = PARVEX_GPU_ENGINE_PATH;
    // If the path held no '/', rfind would return npos and npos + 1 wraps to 0. The whole path
    // would then be compared with the expected file name.
    ASSERT_EQ(path.substr(path.rfind('/') + 1), "libparvex_gpurend.dylib");
    Library gpu(path.c_str());
    // dlerror explains why dlopen returned null.
    ASSERT_NE(gpu.handle, nullptr) << dlerror();
    EXPECT_TRUE(missingNames(gpu.handle).empty());

    EngineApi api{};
    ASSERT_TRUE(loadEngine(gpu.handle, api));
    EngineVersionInfo gpuVersion{}, cpuVersion{};
    // Both calls must return 0. The GPU one goes through the loaded library's table, the CPU one
    // through the build linked into this test.
    ASSERT_EQ(api.getVersion(&gpuVersion, PARVEX_ENGINE_INTERFACE_VERSION), 0u);
    ASSERT_EQ(parvexGetCurrentVersionImpl(&cpuVersion, PARVEX_ENGINE_INTERFACE_VERSION), 0u);
    EXPECT_EQ(gpuVersion.engineId, uint32_t(ParvexEngineId_Gpu));
    EXPECT_EQ(cpuVersion.engineId, uint32_t(ParvexEngineId_Cpu));
    // Both builds must report the same platform and current interface version. They differ only in
    // engine id and name.
    for (const EngineVersionInfo& version : {gpuVersion, cpuVersion})
    {
        EXPECT_EQ(version.platform, uint32_t(ParvexEngineID_SystemMemory));
        EXPECT_EQ(version.interfaceVersion, PARVEX_ENGINE_INTERFACE_VERSION);
        EXPECT_NE(version.name, nullptr);
        EXPECT_NE(version.buildDate, nullptr);
        EXPECT_NE(version.deviceName, nullptr);
    }
    // Compares the name strings' contents, not their pointers.
    EXPECT_STRNE(gpuVersion.name, cpuVersion.name);
}

TEST(EngineBinding, OnlyCompleteLibrariesOfACurrentInterfaceAreBindable)
{
    struct Case
    {
        const char* path;
        bool bindable;
    };
    const Case cases[] = {
        {PARVEX_GPU_ENGINE_PATH, true},
        {PARVEX_GPU_MISSING_NAME_PATH, false},
        {PARVEX_GPU_OLD_INTERFACE_PATH, false},
        {PARVEX_GPU_MIN_INTERFACE_PATH, true},
    };
    for (const Case& c : cases)
    {
        // Adds the library path to any failure within this iteration.
        SCOPED_TRACE(c.path);
        Library library(c.path);
        ASSERT_NE(library.handle, nullptr) << dlerror();
        EXPECT_EQ(bindable(library.handle), c.bindable);
    }
    struct Reported
    {
        const char* path;
        uint32_t interfaceVersion;
    };
    // Confirms each fixture reports the version it is meant to. The bindable outcomes above
    // therefore hinge on the version threshold, not on some other difference.
    for (const Reported& r : {Reported{PARVEX_GPU_OLD_INTERFACE_PATH, 0x10003}, Reported{PARVEX_GPU_MIN_INTERFACE_PATH, 0x10004}})
    {
        Library library(r.path);
        EngineApi api{};
        ASSERT_TRUE(loadEngine(library.handle, api));
        EngineVersionInfo version{};
        ASSERT_EQ(api.getVersion(&version, PARVEX_ENGINE_INTERFACE_VERSION), 0u);
        EXPECT_EQ(version.interfaceVersion, r.interfaceVersion) << r.path;
    }
    Library missing(PARVEX_GPU_MISSING_NAME_PATH);
    // The missing-name fixture lacks exactly one export; any other absent name fails this.
    EXPECT_EQ(missingNames(missing.handle), std::vector<std::string>{"parvexHandleSyncGetLabel"});
}

TEST(EngineBinding, TheGpuBuildComputesWhatTheCpuBuildComputes)
{
    Library gpu(PARVEX_GPU_ENGINE_PATH);
    EngineApi api{};
    ASSERT_TRUE(loadEngine(gpu.handle, api));
    // One linked binary feeds both engines, so any difference in pixels comes from the engines
    // alone.
    std::vector<uint8_t> binary =
        linkAll(openArchive(readFile(samplePath("showcase.pvxar"))).assembly, {0x80000001u}).binary;
    auto render = [&](const EngineApi& engineApi) {
        EngineHarness engine(binary, engineApi);
        // Input 100 holds size exponents: {5, 5} gives 2^5 = 32 pixels on each side. That is why
        // the copy below takes 32 * 32 pixels of 8 bytes each.
        engine.pushInts(engine.inputIndex(100), InputType_Integer2, {5, 5});
        engine.pushInts(engine.inputIndex(101), InputType_Integer, {99});
        // The render reads the output with uid 2001 from the input just set.
        ParvexTexture_ texture = engine.render(engine.outputIndex(2001));
        const uint8_t* pixels = static_cast<const uint8_t*>(texture.pixels);
        return std::vector<uint8_t>(pixels, pixels + 32 * 32 * 8);
    };
    // Each engine gets its own harness, so nothing is shared between the two renders being
    // compared.
    std::vector<uint8_t> fromGpu = render(api);
    EXPECT_EQ(fromGpu, render(cpuEngine()));
    // The names of the loaded build are its own, not those of the linked CPU build.
    EXPECT_NE(reinterpret_cast<void*>(api.textureRelease), reinterpret_cast<void*>(&parvexContextTextureRelease));
}
