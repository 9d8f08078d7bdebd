// The plug-in's log entries: text, type and sub-entry of Error and Info.

#include "HostFixture.h"
#include "ParvexLog.h"
#include "ParvexRegistry.h"

#include <thread>

namespace {

class ParvexLogTest : public HostFixture {
protected:
    // The plug-in's subsystem is added to the fixture host so that entries written to it are kept.
    void SetUp() override
    {
        HostFixture::SetUp();
        host->log().addSubsystem("vdl-pvx");
    }
};

TEST_F(ParvexLogTest, EntriesNameTheSourceAndCarryTheMessage)
{
    // Errors give type 0x80000007 and infos give 1. The entry text is "parvex: " plus the source,
    // or "parvex" alone for an empty source. The message, even one over several lines, becomes the
    // only sub-entry, of type 1.
    const struct {
        bool error;
        std::string message;
        std::string source;
        unsigned type;
        std::string text;
    } cases[] = {
        {true, "Reverting to CPU", "initParvexEngine", 0x80000007u, "parvex: initParvexEngine"},
        {true, "Unable to find Parvex Engine\n @ /kit/extra64/libparvex_gpurend.dylib\nReverting to CPU",
            "initParvexEngine", 0x80000007u, "parvex: initParvexEngine"},
        {true, "Reverting to CPU", "cmd_Execute", 0x80000007u, "parvex: cmd_Execute"},
        {false, "tweak type integer 4 unsupported by zolt", "applyValuesImpl", 1u, "parvex: applyValuesImpl"},
        {false, "tweak type integer 4 unsupported by zolt", "syncImpl", 1u, "parvex: syncImpl"},
        {true, "no source", "", 0x80000007u, "parvex"},
        {false, "no source", "", 1u, "parvex"},
    };
    for (const auto& c : cases) {
        // A new ParvexLog is made per case. The entries are read back afterwards and matched to
        // the cases by index.
        ParvexLog log;
        if (c.error)
            log.Error(c.message, c.source);
        else
            log.Info(c.message, c.source);
    }
    std::vector<zolt::LogEntry> entries = host->log().entries("vdl-pvx");
    ASSERT_EQ(entries.size(), std::size(cases));
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].type, cases[i].type) << i;
        EXPECT_EQ(entries[i].text, cases[i].text) << i;
        ASSERT_EQ(entries[i].subEntries.size(), 1u) << i;
        EXPECT_EQ(entries[i].subEntries[0].type, 1u) << i;
        EXPECT_EQ(entries[i].subEntries[0].text, cases[i].message) << i;
    }
}

TEST_F(ParvexLogTest, SourceDescribesItselfAsParvex)
{
    ParvexLog log;
    EXPECT_EQ(log.Subsystem(), "vdl-pvx");
    EXPECT_STREQ(log.GetFormat(), "Parvex");
    EXPECT_STREQ(log.GetVersion(), "Parvex");
    EXPECT_EQ(log.GetCopyright(), nullptr);
}

TEST_F(ParvexLogTest, WithoutSubsystemOrHostNothingIsWrittenAndCallerGoesOn)
{
    zolt::Host other; // has no "vdl-pvx" subsystem
    // This other host, made current, lacks the subsystem. Error returns normally, adds no
    // subsystem and writes nothing to the fixture host either.
    other.makeCurrent();
    ParvexLog().Error("lost", "nowhere");
    EXPECT_FALSE(other.log().hasSubsystem("vdl-pvx"));

    host->makeCurrent();
    EXPECT_TRUE(host->log().entries("vdl-pvx").empty());
}

TEST_F(ParvexLogTest, VerboseWritesNothing)
{
    // Neither level 3 nor level 0 produces an entry.
    VERBOSE(3, "outputs of %s: %d", "key", 4);
    VERBOSE(0, "%s", "");
    EXPECT_TRUE(host->log().entries("vdl-pvx").empty());
}

TEST_F(ParvexLogTest, ARenderThatFailsOnTheRenderThreadIsLoggedAsAnError)
{
    // The framework reports the failure on its render thread, not the host's.
    ParvexRegistry::RenderCallbacks callbacks;
    // The failure is reported from another thread, which is joined before the log is read. The
    // message gains the prefix "the render failed: ".
    std::thread renderThread([&] { callbacks.runFailed(7, 0, "out of memory"); });
    renderThread.join();
    const std::vector<zolt::LogEntry> entries = host->log().entries("vdl-pvx");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].type, 0x80000007u);
    EXPECT_EQ(entries[0].text, "parvex: ParvexRegistry::render");
    ASSERT_EQ(entries[0].subEntries.size(), 1u);
    EXPECT_EQ(entries[0].subEntries[0].text, "the render failed: out of memory");
}

} // namespace
