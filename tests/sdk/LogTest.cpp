// Log entries written through CZtLogMessage, with their sub-entries.

#include "HostFixture.h"

namespace {

// A log source the way the plug-in makes one.
class TestLog : public CZtLogMessage {
public:
    // The name given to the base is the subsystem the fixture registers in SetUp; a log source
    // built on any other name writes nothing, as NoSubsystemMeansNothingIsWritten shows.
    TestLog() : CZtLogMessage("vdl-pvx") {}
    const char* GetFormat() override { return "Parvex"; }
    const char* GetVersion() override { return "Parvex"; }
};

class Log : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        // Registering the subsystem before any test body runs is what lets Message succeed;
        // without it Message returns ZTRC_NOTFOUND and no entry is kept.
        host->log().addSubsystem("vdl-pvx");
    }
};

TEST_F(Log, EntriesCarryTitleSourceAndSubEntry)
{
    // Each case gives Message its type, title, description and sub text, then the entry text and
    // sub-entries expected back. The cases show the join rule: title "parvex" with description
    // "initParvexEngine" becomes "parvex: initParvexEngine", while an empty or null description
    // leaves just "parvex". A null or empty sub text adds no sub-entry.
    const struct {
        unsigned type;
        const char* title;
        const char* description;
        const char* sub;
        const char* text;
        std::vector<std::string> subs;
    } cases[] = {
        {0x80000007u, "parvex", "initParvexEngine", "Reverting to CPU", "parvex: initParvexEngine",
            {"Reverting to CPU"}},
        {1u, "parvex", "applyValuesImpl", "tweak type integer 4 unsupported by zolt", "parvex: applyValuesImpl",
            {"tweak type integer 4 unsupported by zolt"}},
        {0x80000007u, "parvex", "", "Unable to find Parvex Engine\n @ /x/extra64/lib\nReverting to CPU", "parvex",
            {"Unable to find Parvex Engine\n @ /x/extra64/lib\nReverting to CPU"}},
        {1u, "parvex", nullptr, nullptr, "parvex", {}},
        {1u, "parvex", "init", "", "parvex: init", {}},
    };
    std::vector<std::string> observed;
    // The observer is called once for each entry added, with the subsystem name, so observed lines
    // up index for index with the stored entries checked below.
    host->log().setObserver([&](const std::string& subsystem, const zolt::LogEntry& e) {
        observed.push_back(subsystem + " " + e.text);
    });
    for (const auto& c : cases) {
        // A new log source for each case; all of them write to the same subsystem, so entries pile
        // up in case order.
        TestLog log;
        // Message is called through the base-class reference, not on the derived object.
        CZtLogMessage& base = log;
        ASSERT_EQ(base.Message(c.type, c.title, c.description, c.sub), ZT_OK) << c.text;
    }
    std::vector<zolt::LogEntry> entries = host->log().entries("vdl-pvx");
    ASSERT_EQ(entries.size(), std::size(cases));
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].type, cases[i].type) << i;
        EXPECT_EQ(entries[i].text, cases[i].text) << i;
        // Asserted rather than expected, so the loop below never indexes past the sub-entries that
        // are really there.
        ASSERT_EQ(entries[i].subEntries.size(), cases[i].subs.size()) << i;
        for (size_t s = 0; s < cases[i].subs.size(); ++s) {
            // Sub-entries carry type 1 whatever the parent's type: the 0x80000007u cases still
            // expect 1 here.
            EXPECT_EQ(entries[i].subEntries[s].type, 1u) << i;
            EXPECT_EQ(entries[i].subEntries[s].text, cases[i].subs[s]) << i;
            // Sub-entries are one level deep; none has children of its own.
            EXPECT_TRUE(entries[i].subEntries[s].subEntries.empty()) << i;
        }
        EXPECT_EQ(observed[i], std::string("vdl-pvx ") + cases[i].text);
    }
}

TEST_F(Log, NoSubsystemMeansNothingIsWritten)
{
    CZtLogMessage other("not-there");
    // An unregistered subsystem fails with ZTRC_NOTFOUND and does not create the subsystem as a
    // side effect, and the registered one stays empty too.
    EXPECT_EQ(other.Message(1, "x", "y", "z"), ZTRC_NOTFOUND);
    EXPECT_TRUE(host->log().entries("not-there").empty());
    EXPECT_FALSE(host->log().hasSubsystem("not-there"));
    EXPECT_TRUE(host->log().entries("vdl-pvx").empty());

    host->makeCurrent();
    // The fixture's host is destroyed after being made current. A log source built afterwards gets
    // ZTRC_FAILED, not the ZTRC_NOTFOUND of an unknown name.
    host.reset();
    TestLog orphan;
    EXPECT_EQ(orphan.Message(1, "x", "y", "z"), ZTRC_FAILED);
}

TEST_F(Log, EachSubsystemKeepsItsNewestEntries)
{
    host->log().addSubsystem("other");
    zolt::LogEntry entry;
    // 1005 entries numbered 0 to 1004. The assertions below hold when DefaultLimit is 1000: the
    // oldest five (0 to 4) are dropped and 5 to 1004 are kept.
    for (int i = 0; i < 1005; ++i) {
        entry.text = std::to_string(i);
        ASSERT_EQ(host->log().add("vdl-pvx", entry), ZT_OK);
    }
    // A single entry in a second subsystem shows that the first subsystem's overflow takes nothing
    // from it.
    ASSERT_EQ(host->log().add("other", entry), ZT_OK);
    // Preset to 99 so the checks prove that entries() overwrites first with the number of the
    // oldest kept entry.
    std::size_t first = 99;
    std::vector<zolt::LogEntry> kept = host->log().entries("vdl-pvx", &first);
    ASSERT_EQ(kept.size(), zolt::LogService::DefaultLimit);
    EXPECT_EQ(first, 5u);
    EXPECT_EQ(kept.front().text, "5");
    EXPECT_EQ(kept.back().text, "1004");
    EXPECT_EQ(host->log().entries("other", &first).size(), 1u) << "limits are per subsystem";
    EXPECT_EQ(first, 0u);

    // The new limit trims entries already stored. Of 0 to 1004 the newest three, 1002 to 1004,
    // remain, so first becomes 1002.
    host->log().setLimit(3);
    kept = host->log().entries("vdl-pvx", &first);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(first, 1002u);
    EXPECT_EQ(kept.front().text, "1002");
    host->log().clear("vdl-pvx");
    EXPECT_TRUE(host->log().entries("vdl-pvx", &first).empty());
    // Clearing empties the list but does not reset numbering: first reports 1005, the number the
    // next entry would get.
    EXPECT_EQ(first, 1005u) << "numbers go on after a clear";
    // An unknown subsystem gives an empty list and sets first to 0.
    EXPECT_TRUE(host->log().entries("not-there", &first).empty());
    EXPECT_EQ(first, 0u);
}

} // namespace
