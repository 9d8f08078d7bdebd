// The headless host's set-up and printing: log entries and dialogs as they happen,
// from any thread, the kit alias and the module search.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <regex>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "HostSetup.h"
#include "zolt/core/Host.h"
#include "zolt/sdk.h"

namespace {

using namespace zolt::headless;
namespace fs = std::filesystem;

// Splits text at each '\n' with getline, so printed output compares line by line: a trailing
// newline adds no empty element, and a last line without one still counts.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Each test gets a fresh kit folder and a host made current. SetUpHost is left to each test, so
// KitAliasAndModuleSearch can change options.kit before it runs.
class HostSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is named by the process id. Tests in one process reuse that name, and
        // TearDown removes the folder after each of them.
        kit = fs::temp_directory_path() / ("zolt-host-setup-" + std::to_string(::getpid()));
        fs::create_directories(kit);
        options.kit = kit.string();
        host = std::make_unique<zolt::Host>();
        // The SDK wrappers used below (CZtLogMessage, CZtUser_FileService) take no host argument,
        // so they act on whichever host is current; this makes that the one under test.
        host->makeCurrent();
    }
    void TearDown() override
    {
        // The host is destroyed before its kit folder is removed.
        host.reset();
        fs::remove_all(kit);
    }

    std::ostringstream out;
    Printer printer{out};
    Options options;
    fs::path kit;
    std::unique_ptr<zolt::Host> host;
};

TEST_F(HostSetup, LogEntriesPrintWithTheirSubEntries)
{
    SetUpHost(*host, options, printer);
    // Drops whatever SetUpHost printed, so only the lines the test produces are compared.
    out.str("");
    CZtLogMessage log("vdl-pvx");
    // The subsystem and function are joined as "parvex: initParvexEngine" on the log line, and the
    // last text becomes a sub line. The sub line prints 0x00000001 even though the entry's type is
    // 0x80000007.
    ASSERT_EQ(log.Message(0x80000007u, "parvex", "initParvexEngine", "Reverting to CPU"), ZT_OK);
    // With an empty function and an empty text, the header is just "parvex", with no ": " and no
    // sub line.
    ASSERT_EQ(log.Message(1u, "parvex", "", ""), ZT_OK);
    CZtLogMessage other("not-added");
    // A subsystem SetUpHost did not add refuses the entry, and nothing is printed for it: the
    // expected output has no line for it.
    EXPECT_TRUE(ZtFailed(other.Message(1u, "x", "y", "z")));
    EXPECT_EQ(lines(out.str()), (std::vector<std::string>{
                                    "log vdl-pvx 0x80000007 \"parvex: initParvexEngine\"",
                                    "  sub 0x00000001 \"Reverting to CPU\"",
                                    "log vdl-pvx 0x00000001 \"parvex\"",
                                }));
}

TEST_F(HostSetup, LogEntriesFromManyThreadsStayWhole)
{
    SetUpHost(*host, options, printer);
    out.str("");
    // 4 threads × 200 entries, each printing 2 lines, gives 1600 lines and 800 distinct ids "t-i".
    const int threads = 4, entries = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t) {
        writers.emplace_back([t] {
            CZtLogMessage log("vdl-pvx");
            for (int i = 0; i < entries; ++i) {
                const std::string id = std::to_string(t) + "-" + std::to_string(i);
                log.Message(1u, "entry", id.c_str(), ("sub " + id).c_str());
            }
        });
    }
    for (std::thread& w : writers)
        w.join();
    const std::vector<std::string> printed = lines(out.str());
    ASSERT_EQ(printed.size(), size_t(threads * entries * 2));
    const std::regex entry("log vdl-pvx 0x00000001 \"entry: ([0-9]+-[0-9]+)\"");
    std::set<std::string> seen;
    // Stepping by two checks that every entry line is followed at once by its own sub line. If
    // another thread's line came between them, the ids would not match.
    for (size_t i = 0; i < printed.size(); i += 2) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(printed[i], m, entry)) << printed[i];
        EXPECT_EQ(printed[i + 1], "  sub 0x00000001 \"sub " + m[1].str() + "\"");
        seen.insert(m[1]);
    }
    // 800 distinct ids means no entry was lost or printed twice.
    EXPECT_EQ(seen.size(), size_t(threads * entries));
}

TEST_F(HostSetup, DialogsAndMessagesPrintAsShown)
{
    SetUpHost(*host, options, printer);
    out.str("");
    // Only one answer is queued. The first dialog takes choice 3; the second finds the queue empty
    // and prints "answer:choice 0 (default)".
    host->dialogs().queueAnswer(zolt::DialogAnswer::choice(3));
    zolt::Message message;
    message.setCode(ZTRC_FAILED);
    message.setMessage("parvex.item", 1009);
    message.setArgument(1, zolt::Value::string("Base \"Color\""));
    message.setArgument(2, zolt::Value::integer(4));
    // The help text "help:x" is never printed. In the second call the empty title and cookie leave
    // out their fields altogether.
    EXPECT_EQ(host->dialogs().openMessage(message, "Bake failed", "Parvex", "help:x", "cookie1"), 3u);
    EXPECT_EQ(host->dialogs().openMessage(message, "again", "", "", ""), 0u);
    EXPECT_EQ(lines(out.str()),
        (std::vector<std::string>{
            "dialog message parvex.item:1009 code:0x80000000 1:\"Base \\\"Color\\\"\" 2:4 title:\"Parvex\" "
            "text:\"Bake failed\" cookie:\"cookie1\" answer:choice 3 result:0x00000003",
            "dialog message parvex.item:1009 code:0x80000000 1:\"Base \\\"Color\\\"\" 2:4 text:\"again\" "
            "answer:choice 0 (default) result:0x00000000",
        }));
}

TEST_F(HostSetup, TextsWithLineBreaksStayOnTheirEventsLine)
{
    SetUpHost(*host, options, printer);
    out.str("");
    CZtLogMessage log("vdl-pvx");
    // Line breaks in any text are escaped ("\n" as \n, "\r\n" as \r\n), so each event stays on one
    // output line.
    ASSERT_EQ(log.Message(1u, "two\nlines", "fn", "a\r\nb"), ZT_OK);
    zolt::Message message;
    message.setMessage("parvex.item", 1002);
    message.setArgument(1, zolt::Value::string("/tmp/x\ny.pvxar"));
    host->dialogs().openMessage(message, "missing\nfile", "", "", "");
    // Plain printer lines are escaped the same way.
    printer.line("> host.channel.get A\nB");
    EXPECT_EQ(lines(out.str()),
        (std::vector<std::string>{
            "log vdl-pvx 0x00000001 \"two\\nlines: fn\"",
            "  sub 0x00000001 \"a\\r\\nb\"",
            "dialog message parvex.item:1002 code:0x00000000 1:\"/tmp/x\\ny.pvxar\" text:\"missing\\nfile\" "
            "answer:choice 0 (default) result:0x00000000",
            "> host.channel.get A\\nB",
        }));
}

TEST_F(HostSetup, KitAliasAndModuleSearch)
{
    // The kit is given with a trailing "/.". The resolved alias is compared with fs::path
    // equality, which is lexical, so it must come back as the canonical folder with no "." in it.
    options.kit = (kit / "." ).string();
    SetUpHost(*host, options, printer);
    std::string resolved;
    ASSERT_EQ(CZtUser_FileService().ToLocalAlias("kit_ParvexPlugin:parvex.so", resolved), ZT_OK);
    EXPECT_EQ(fs::path(resolved), fs::canonical(kit) / "parvex.so");
    EXPECT_TRUE(host->log().hasSubsystem("vdl-pvx"));

    // No module in the kit: the host runs without one.
    std::string error;
    // There is no parvex.so in the kit and no --module: LoadPlugin succeeds, prints "module none"
    // and leaves loaded.module empty.
    zt::LoadedModule loaded;
    out.str("");
    EXPECT_TRUE(LoadPlugin(*host, options, printer, loaded, error));
    EXPECT_NE(out.str().find("module none"), std::string::npos);
    EXPECT_FALSE(loaded.module);

    // A module that is named, or that the kit holds, must load.
    Options named = options;
    // A module named on the command line that does not exist fails, and the error names the file.
    named.module = (kit / "missing.so").string();
    EXPECT_FALSE(LoadPlugin(*host, named, printer, loaded, error));
    EXPECT_NE(error.find("missing.so"), std::string::npos);
    // Once the kit holds a parvex.so, it must load. Here it is plain text, so loading fails and
    // the error names it.
    std::ofstream(kit / "parvex.so") << "not a library";
    error.clear();
    EXPECT_FALSE(LoadPlugin(*host, options, printer, loaded, error));
    EXPECT_FALSE(loaded.module);
    EXPECT_NE(error.find("parvex.so"), std::string::npos);
}

TEST(HostOptions, CommandLines)
{
    const struct {
        std::vector<std::string> args;
        bool ok;
        std::string kit, config, module;
        size_t scripts;
    } cases[] = {
        {{"a.zolt"}, true, ".", "", "", 1},
        {{"--kit", "k", "--config", "c.cfg", "a.zolt", "b.zolt"}, true, "k", "c.cfg", "", 2},
        {{"--module", "m.so", "a.zolt"}, true, ".", "", "m.so", 1},
        {{}, false, ".", "", "", 0},
        {{"--kit"}, false, "", "", "", 0},
        {{"--kit", "", "a.zolt"}, false, "", "", "", 0},
        {{"--verbose", "a.zolt"}, false, "", "", "", 0},
    };
    for (const auto& c : cases) {
        Options o;
        std::string error;
        EXPECT_EQ(ParseOptions(c.args, o, error), c.ok) << testing::PrintToString(c.args);
        // For refused command lines only a non-empty error is checked; the parsed fields are not
        // compared.
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(o.kit, c.kit);
        EXPECT_EQ(o.config, c.config);
        EXPECT_EQ(o.module, c.module);
        EXPECT_EQ(o.scripts.size(), c.scripts);
    }
}

} // namespace
