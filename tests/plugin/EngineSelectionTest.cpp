// The engine chosen at the registry's first use, one process per case (the choice is
// made once per process): the configured value x the answer to the question x the GPU
// library in the kit.

#include <dlfcn.h>

#include <filesystem>
#include <optional>

#include "HostFixture.h"
#include "ParvexRegistry.h"
#include "ScratchFolder.h"

namespace {

// Present, MissingName and OldInterface link a built library into the kit. Missing and NoAlias
// link none, and NoAlias also leaves the kit alias undefined.
enum class Library { Present, Missing, MissingName, OldInterface, NoAlias };

struct Case {
    std::optional<int> configured; // no value: "parvex.engine" not defined
    int answer;                    // the dialog's answer to message 1010
    Library library;
};

// This builds names such as "value1_answer0_present" or "valueUndefined_answer1_noAlias". The
// libraries array must follow the enum's order.
std::string describe(const Case& c)
{
    static const char* const libraries[] = {"present", "missing", "missingName", "oldInterface", "noAlias"};
    return std::string("value") + (c.configured ? std::to_string(*c.configured) : std::string("Undefined")) +
           "_answer" + std::to_string(c.answer) + "_" + libraries[static_cast<int>(c.library)];
}

void PrintTo(const Case& c, std::ostream* out)
{
    *out << describe(c);
}

class EngineSelectionTest : public HostFixture, public testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        host->log().addSubsystem("vdl-pvx");
        ASSERT_FALSE(kit.empty());
        // extra64 always exists, so the cases differ only in whether the library link is there.
        std::filesystem::create_directories(kit / "extra64");
        const char* library = nullptr;
        switch (GetParam().library) {
        case Library::Present: library = PARVEX_GPU_ENGINE_PATH; break;
        case Library::MissingName: library = PARVEX_GPU_MISSING_NAME_PATH; break;
        case Library::OldInterface: library = PARVEX_GPU_OLD_INTERFACE_PATH; break;
        default: break;
        }
        if (library)
            std::filesystem::create_symlink(library, kit / "extra64" / "libparvex_gpurend.dylib");
        // The alias points "kit_ParvexPlugin:" at the scratch folder, and without it the expected
        // library path below loses its prefix.
        if (GetParam().library != Library::NoAlias)
            host->aliases().set("kit_ParvexPlugin:", kit.string());
        if (GetParam().configured) {
            ASSERT_EQ(host->userValues().define("parvex.engine", "integer", "temporary"), ZT_OK);
            ASSERT_EQ(host->userValues().set("parvex.engine", zolt::Value::integer(*GetParam().configured)), ZT_OK);
        }
        // The answer is queued before the registry's first use, because that first use is where
        // the question is asked.
        host->dialogs().queueAnswer(zolt::DialogAnswer::choice(GetParam().answer));
    }

    // This returns nullopt when "parvex.engine" is undefined or does not read as an integer.
    std::optional<int> configured() const
    {
        const zolt::UserValueDef* def = host->userValues().find("parvex.engine");
        int v = 0;
        if (!def || !def->value.toInteger(v))
            return std::nullopt;
        return v;
    }

    std::vector<zolt::DialogRecord> messages() const
    {
        std::vector<zolt::DialogRecord> out;
        for (const zolt::DialogRecord& r : host->dialogs().shown())
            if (r.kind == "message")
                out.push_back(r);
        return out;
    }

    // scratch is declared before kit so that it is constructed first, since members initialise in
    // declaration order and kit calls scratch.path().
    ScratchFolder scratch;
    const std::filesystem::path kit = scratch.path();
};

TEST_P(EngineSelectionTest, ChoosesOnceAndFallsBackToTheCpuEngine)
{
    const Case c = GetParam();
    ParvexRegistry* registry = ParvexRegistry::getInstance();
    ASSERT_NE(registry, nullptr);

    // The question is asked only when the value is 1. It is agreed on answer 0, and loading then
    // needs a linked library and a known alias. Example: value 1, answer 0, MissingName gives
    // asked, agreed and loads but also refused, so no GPU.
    const bool asked = c.configured == 1;
    const bool agreed = asked && c.answer == 0;
    const bool loads = agreed && c.library != Library::Missing && c.library != Library::NoAlias;
    const bool refused = loads && (c.library == Library::MissingName || c.library == Library::OldInterface);
    const bool gpu = loads && !refused;

    std::vector<zolt::DialogRecord> shown = messages();
    size_t next = 0;
    // Every field of the question's message is pinned to these exact values.
    if (asked) {
        ASSERT_GT(shown.size(), next);
        EXPECT_EQ(shown[next].table, "parvex.item");
        EXPECT_EQ(shown[next].id, 1010u);
        EXPECT_EQ(shown[next].code, 0x5000032u);
        EXPECT_EQ(shown[next].title, "Parvex Error");
        EXPECT_EQ(shown[next].help, "");
        EXPECT_EQ(shown[next].cookie, "eijipoXmsppa");
        ++next;
    }
    if (refused) {
        ASSERT_GT(shown.size(), next);
        EXPECT_EQ(shown[next].id, 1005u);
        EXPECT_EQ(shown[next].code, 0x80000000u);
        EXPECT_EQ(shown[next].title, "Parvex Error");
        EXPECT_EQ(shown[next].cookie, "eijipoXmsppa");
        ++next;
    }
    EXPECT_EQ(shown.size(), next) << "no other message";

    // The value goes back to 0 when the GPU engine was declined or did not load.
    const bool reverted = asked && !loads;
    // Only asked && !loads reverts the value to 0. A refused library (loads true) keeps the value
    // 1, as the OldInterface case shows.
    EXPECT_EQ(configured(), reverted ? std::optional<int>(0) : c.configured);

    std::vector<zolt::LogEntry> log = host->log().entries("vdl-pvx");
    if (reverted) {
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].type, 0x80000007u);
        EXPECT_EQ(log[0].text, "parvex: initParvexEngine");
        ASSERT_EQ(log[0].subEntries.size(), 1u);
        // Under NoAlias the prefix is empty, so the logged path begins with "/extra64/".
        const std::string path = (c.library == Library::NoAlias ? std::string() : kit.string()) +
                                 "/extra64/libparvex_gpurend.dylib";
        // An agreed load that failed logs the path and the fallback, while a declined question
        // logs only "Reverting to CPU".
        EXPECT_EQ(log[0].subEntries[0].text, agreed ? "Unable to find Parvex Engine\n @ " + path +
                                                          "\nReverting to CPU"
                                                    : std::string("Reverting to CPU"));
    } else {
        EXPECT_TRUE(log.empty());
    }

    EXPECT_EQ(registry->isGPU(), gpu);
    // Engine id 1 is expected with the GPU engine and 2 otherwise.
    EXPECT_EQ(registry->engineVersion().engineId, gpu ? 1u : 2u);

    // A second use of the registry asks nothing and reads no value.
    host->dialogs().clearShown();
    // The value is set to 1 and the question would be asked again if it were read. The same
    // pointer, no messages and an unchanged engine show that it is not.
    host->userValues().define("parvex.engine", "integer", "temporary");
    host->userValues().set("parvex.engine", zolt::Value::integer(1));
    EXPECT_EQ(ParvexRegistry::getInstance(), registry);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(registry->isGPU(), gpu);
}

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    // Four values times two answers times three libraries give 24 cases, and the two cases pushed
    // after the loops make 26.
    for (std::optional<int> value : {std::optional<int>(), std::optional<int>(0), std::optional<int>(1),
                                     std::optional<int>(2)})
        for (int answer : {0, 1})
            for (Library library : {Library::Present, Library::Missing, Library::MissingName})
                cases.push_back({value, answer, library});
    // Refusal by interface version and an alias the host does not know.
    cases.push_back({1, 0, Library::OldInterface});
    cases.push_back({1, 0, Library::NoAlias});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Choices, EngineSelectionTest, testing::ValuesIn(allCases()),
                         [](const testing::TestParamInfo<Case>& info) { return describe(info.param); });

// Engine ids 1 and 7 are GPU engines; any other id is not.
struct EngineLibrary {
    const char* name;
    const char* path;
    bool gpu;
};

void PrintTo(const EngineLibrary& library, std::ostream* out)
{
    *out << library.name;
}

class EngineIdTest : public HostFixture, public testing::WithParamInterface<EngineLibrary> {
};

// Each library is loaded directly and switched in. isGPU must then follow the loaded engine's id
// rather than the engine choice made above.
TEST_P(EngineIdTest, OnlyIdsOneAndSevenAreGpu)
{
    host->log().addSubsystem("vdl-pvx");
    ParvexRegistry* registry = ParvexRegistry::getInstance();
    void* library = dlopen(GetParam().path, RTLD_LAZY);
    ASSERT_NE(library, nullptr) << dlerror();
    ASSERT_TRUE(registry->switchEngineLibrary(library));
    EXPECT_EQ(registry->isGPU(), GetParam().gpu) << registry->engineVersion().engineId;
}

// Ids 1 and 7 are expected to count as GPU engines, and id 3 is not.
INSTANTIATE_TEST_SUITE_P(Engines, EngineIdTest,
                         testing::Values(EngineLibrary{"id1", PARVEX_GPU_ENGINE_PATH, true},
                                         EngineLibrary{"id7", PARVEX_ENGINE_ID7_PATH, true},
                                         EngineLibrary{"id3", PARVEX_ENGINE_ID3_PATH, false}),
                         [](const testing::TestParamInfo<EngineLibrary>& info) { return std::string(info.param.name); });

} // namespace
