// User values: the user.defNew and user.value commands, the reader, and the
// configuration file.

#include "HostFixture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using zolt::Value;

std::string tempPath(const char* tag)
{
    // The process id keeps parallel runs apart, while the same tag within one process always gives
    // the same path.
    return "/tmp/zoltsdk_test_" + std::to_string(getpid()) + "_" + tag + ".cfg";
}

class UserValues : public HostFixture {
protected:
    // Deletes every file handed out and the .tmp name beside it that saves write through, before
    // the fixture's own teardown.
    void TearDown() override
    {
        for (const std::string& p : files) {
            std::remove(p.c_str());
            std::remove((p + ".tmp").c_str());
        }
        HostFixture::TearDown();
    }
    std::string file(const char* tag)
    {
        // Records the path for TearDown and deletes any leftover from an earlier run, so each test
        // starts without the file.
        files.push_back(tempPath(tag));
        std::remove(files.back().c_str());
        return files.back();
    }
    std::vector<std::string> files;
};

TEST_F(UserValues, CommandsDefineSetAndQuery)
{
    // Steps run in order and depend on the ones before: a value cannot be set before user.defNew,
    // a name cannot be redefined with another type, the value must parse as the defined type, and
    // defNew needs a name, a known type and a known life. A defNew without life is accepted and,
    // as checked below, becomes temporary. The braced value keeps its inner quotes as text.
    const struct {
        const char* text;
        ZtResult rc;
    } steps[] = {
        {"user.value name:parvex.engine value:1", ZTRC_NOTFOUND},
        {"user.defNew name:parvex.engine type:integer life:config", ZT_OK},
        {"user.defNew name:parvex.engine type:string life:config", ZTRC_FAILED},
        {"user.value name:parvex.engine value:1", ZT_OK},
        {"user.value name:parvex.engine value:one", ZTRC_INVALIDARG},
        {"user.value name:parvex.engine", ZTRC_INVALIDARG},
        {"user.defNew name:bad type:vector life:config", ZTRC_INVALIDARG},
        {"user.defNew name:bad type:integer life:forever", ZTRC_INVALIDARG},
        {"user.defNew type:integer life:config", ZTRC_INVALIDARG},
        {"user.defNew name:ratio type:float", ZT_OK},
        {"user.value name:ratio value:0.25", ZT_OK},
        {"user.defNew name:note type:string life:temporary", ZT_OK},
        {"user.value name:note value:{a \"b\" c}", ZT_OK},
    };
    for (const auto& s : steps)
        EXPECT_EQ(run(s.text), s.rc) << s.text;

    CZtReadUserValue rv;
    ASSERT_TRUE(rv.Query("parvex.engine"));
    EXPECT_EQ(rv.GetInt(), 1);
    EXPECT_EQ(rv.Type(), "integer");
    ASSERT_TRUE(rv.Query("ratio"));
    EXPECT_DOUBLE_EQ(rv.GetFlt(), 0.25);
    EXPECT_EQ(host->userValues().find("ratio")->life, "temporary");
    ASSERT_TRUE(rv.Query("note"));
    EXPECT_EQ(rv.GetString(), "a \"b\" c");
    // After a failed Query the reader gives 0 from GetInt rather than the previous value.
    EXPECT_FALSE(rv.Query("nothing"));
    EXPECT_EQ(rv.GetInt(), 0);

    // With value:? the command returns the value as text; an undefined name returns nothing and
    // reports ZTRC_NOTFOUND through the optional result pointer.
    EXPECT_EQ(query("user.value name:parvex.engine value:?"), std::vector<std::string>{"1"});
    ZtResult rc = ZT_OK;
    EXPECT_TRUE(query("user.value name:nothing value:?", &rc).empty());
    EXPECT_EQ(rc, ZTRC_NOTFOUND);
}

TEST_F(UserValues, ConfigFileRoundTrip)
{
    const std::string path = file("roundtrip");
    zolt::UserValues& uv = host->userValues();
    // Values chosen to stress the file format: the smallest 32-bit integer, a boolean stored as
    // integer 1, floats that need full precision, an empty string, percent signs and text that
    // looks like the %0A escape, quotes, braces, backslashes and line breaks, and a name with
    // blanks and quotes.
    const struct {
        const char* name;
        const char* type;
        Value value;
    } values[] = {
        {"parvex.engine", "integer", Value::integer(1)},
        {"negative", "integer", Value::integer(-2147483647 - 1)},
        {"flag", "boolean", Value::integer(1)},
        {"ratio", "float", Value::real(0.1)},
        {"tiny", "float", Value::real(-1.5e-300)},
        {"empty", "string", Value::string("")},
        {"percent %0A", "string", Value::string("100% %0A %% %")},
        {"hostile", "string", Value::string("a \"quoted\" {braced}\\ \n second line\r\n\tend\\")},
        {"name with blanks \"and quotes\"", "string", Value::string("x")},
    };
    for (const auto& v : values) {
        ASSERT_EQ(uv.define(v.name, v.type, "config"), ZT_OK) << v.name;
        ASSERT_EQ(uv.set(v.name, v.value), ZT_OK) << v.name;
    }
    // A temporary value stays out of the file, so the loaded copy holds exactly the config values.
    ASSERT_EQ(uv.define("session.only", "integer", "temporary"), ZT_OK);
    ASSERT_EQ(uv.saveConfig(path), ZT_OK);

    zolt::UserValues back;
    ASSERT_EQ(back.loadConfig(path), ZT_OK);
    for (const auto& v : values) {
        const zolt::UserValueDef* def = back.find(v.name);
        ASSERT_NE(def, nullptr) << v.name;
        EXPECT_EQ(def->type, v.type) << v.name;
        EXPECT_EQ(def->life, "config") << v.name;
        EXPECT_EQ(def->value, v.value) << v.name;
    }
    EXPECT_FALSE(back.defined("session.only"));
    EXPECT_EQ(back.all().size(), std::size(values));
}

TEST_F(UserValues, ConfigFileFollowsEveryChangeIntoTheNextRun)
{
    const std::string path = file("nextrun");
    // Once a config file is set, each change to a config value is saved to it at once without
    // calling saveConfig; the temporary scratch value never reaches the file.
    ASSERT_EQ(host->userValues().setConfigFile(path), ZT_OK);
    ASSERT_EQ(run("user.defNew name:parvex.engine type:integer life:config"), ZT_OK);
    ASSERT_EQ(run("user.value name:parvex.engine value:1"), ZT_OK);
    ASSERT_EQ(run("user.defNew name:scratch type:integer life:temporary"), ZT_OK);

    {
        // A second host made current stands for the next run: commands now go to it, and its
        // change from 1 to 0 is saved to the same file. Making the fixture's host current again
        // afterwards restores it for the rest of the test.
        zolt::Host next;
        next.makeCurrent();
        ASSERT_EQ(next.userValues().setConfigFile(path), ZT_OK);
        CZtReadUserValue rv;
        ASSERT_TRUE(rv.Query("parvex.engine"));
        EXPECT_EQ(rv.GetInt(), 1);
        EXPECT_FALSE(rv.Query("scratch"));
        ASSERT_EQ(run("user.value name:parvex.engine value:0"), ZT_OK);
    }
    host->makeCurrent();
    // A bare UserValues that sets the file reads it, which shows the second host's change was
    // saved.
    zolt::UserValues third;
    ASSERT_EQ(third.setConfigFile(path), ZT_OK);
    EXPECT_EQ(third.find("parvex.engine")->value, Value::integer(0));
}

TEST_F(UserValues, MalformedConfigLinesAreSkipped)
{
    const std::string path = file("malformed");
    {
        std::ofstream out(path);
        // Only three lines give a value: good; the name whose %0A escapes decode to line breaks,
        // with %25 becoming a percent sign and %zz kept as typed; and last, which has no final
        // newline. Unterminated quotes, an unknown type, an unreadable number, a missing field,
        // another command and a quote broken by a real line break are all skipped.
        out << "# comment\n"
            << "uservalue good integer 5\n"
            << "uservalue \"unterminated integer 6\n"
            << "\n"
            << "uservalue badtype vector 1\n"
            << "uservalue badnumber integer five\n"
            << "uservalue toofew integer\n"
            << "somethingelse a integer 1\n"
            << "uservalue \"raw\nbreak\" string x\n"
            << "uservalue \"multi%0Aline\" string \"one%0Atwo 100%25 %zz\"\n"
            << "uservalue last float 2.5";
    }
    zolt::UserValues uv;
    ASSERT_EQ(uv.loadConfig(path), ZT_OK);
    EXPECT_EQ(uv.all().size(), 3u);
    EXPECT_EQ(uv.find("good")->value, Value::integer(5));
    EXPECT_EQ(uv.find("multi\nline")->value, Value::string("one\ntwo 100% %zz"));
    EXPECT_EQ(uv.find("last")->value, Value::real(2.5));
    // A missing file gives ZTRC_NOTFOUND instead of an empty set of values.
    EXPECT_EQ(uv.loadConfig(path + ".missing"), ZTRC_NOTFOUND);
}

} // namespace

namespace {

// What a configuration file holds that the host cannot use is listed with its line, and saving
// the same file keeps it in place: only the lines of the values it read are rewritten.
TEST_F(UserValues, UnusableConfigLinesAreListedAndKeptWhenSaving)
{
    const std::string path = file("kept");
    {
        std::ofstream out(path);
        out << "# comment\r\n"
            << "uservalue twice integer 1\n"
            << "uservalue count integer five\n"
            << "colour = blue\n"
            << "uservalue twice integer 2\n"
            << "uservalue twice string x\n"
            << "uservalue odd vector 1\n";
    }
    zolt::UserValues uv;
    std::vector<zolt::ConfigProblem> problems;
    ASSERT_EQ(uv.setConfigFile(path, &problems), ZT_OK);
    const std::vector<std::pair<int, std::string>> expected = {
        {3, "\"five\" does not read as integer"},
        {4, "expected: uservalue NAME TYPE VALUE"},
        {6, "\"twice\" is defined as integer, not string"},
        {7, "unknown type \"vector\""},
    };
    ASSERT_EQ(problems.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(problems[i].line, expected[i].first);
        EXPECT_EQ(problems[i].reason, expected[i].second);
    }
    EXPECT_EQ(uv.find("twice")->value, Value::integer(2));

    ASSERT_EQ(uv.define("added", "string", "config"), ZT_OK);
    ASSERT_EQ(uv.set("twice", Value::integer(3)), ZT_OK);
    EXPECT_EQ(uv.lastSaveResult(), ZT_OK);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "# comment\r\n"
                          "uservalue twice integer 1\n"
                          "uservalue count integer five\n"
                          "colour = blue\n"
                          "uservalue \"twice\" integer \"3\"\n"
                          "uservalue twice string x\n"
                          "uservalue odd vector 1\n"
                          "uservalue \"added\" string \"\"\n");

    // A folder or a missing file cannot be loaded; the reason is the system's.
    problems.clear();
    // A failed load adds one problem whose reason is the system's error text.
    EXPECT_EQ(uv.loadConfig(path + ".missing", &problems), ZTRC_NOTFOUND);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].reason, "No such file or directory");
    problems.clear();
    zolt::UserValues other;
    // Setting a folder as the config file fails and leaves no config file set.
    EXPECT_EQ(other.setConfigFile(testing::TempDir(), &problems), ZTRC_NOTFOUND);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].reason, "Is a directory");
    EXPECT_EQ(other.configFile(), "");
}

// Carriage returns stay as they were through any number of rewrites: lines that end in
// several, lines made of them, and a value's own line of a CRLF file (rewritten with
// its CRLF ending).
TEST_F(UserValues, CarriageReturnsStayThroughEveryRewrite)
{
    const std::string path = file("returns");
    const std::string kept = "# two returns\r\r\n"
                             "\r\r\r\n"
                             "\r\n"
                             "colour = blue\r\r\r\n";
    {
        // Binary mode lets the carriage returns reach the file unchanged.
        std::ofstream out(path, std::ios::binary);
        out << kept << "uservalue count integer 1\r\n";
    }
    zolt::UserValues uv;
    std::vector<zolt::ConfigProblem> problems;
    ASSERT_EQ(uv.setConfigFile(path, &problems), ZT_OK);
    EXPECT_EQ(uv.find("count")->value, Value::integer(1));
    ASSERT_EQ(problems.size(), 1u) << "only the line that is no command";
    EXPECT_EQ(problems[0].line, 4);
    // Each round sets a new value and checks that the file still begins with kept unchanged and
    // ends with the value's line in quoted form, with its CRLF ending. It then reloads the file so
    // that the next round rewrites what this one wrote.
    for (int round = 2; round <= 4; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(uv.set("count", Value::integer(round)), ZT_OK);
        ASSERT_EQ(uv.lastSaveResult(), ZT_OK);
        std::stringstream text;
        text << std::ifstream(path, std::ios::binary).rdbuf();
        EXPECT_EQ(text.str(), kept + "uservalue \"count\" integer \"" + std::to_string(round) + "\"\r\n");
        // The next run reads the file as it was written.
        ASSERT_EQ(uv.setConfigFile(path), ZT_OK);
    }
}

// A save that fails names its reason; a replaced file keeps its permissions, and the
// files beside it stay as they are: a link under the name earlier saves wrote through
// ("user.cfg.tmp") is neither followed nor removed, and nothing else is left.
TEST_F(UserValues, SavesNameTheirReasonAndReplaceTheFileSafely)
{
    char pattern[] = "/tmp/uservalues-XXXXXX";
    // mkdtemp fills in the XXXXXX in place, so pattern becomes the new folder's path.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = pattern, path = folder + "/user.cfg", target = folder + "/elsewhere";
    // Removed with what it holds however the test ends.
    const std::unique_ptr<const std::string, void (*)(const std::string*)> cleanup(&folder, [](const std::string* f) {
        std::error_code ignored;
        std::filesystem::remove_all(*f, ignored);
    });
    zolt::UserValues uv;
    ASSERT_EQ(uv.define("count", "integer", "config"), ZT_OK);

    std::string reason;
    // Saving into a folder that does not exist fails, with the system's reason inside the message.
    EXPECT_EQ(uv.saveConfig(folder + "/missing/user.cfg", &reason), ZTRC_FAILED);
    EXPECT_EQ(reason, "cannot write the file (No such file or directory)");

    { std::ofstream(path) << "# private\n"; }
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    { std::ofstream(target) << "untouched\n"; }
    // A symlink under the .tmp name points at another file; the save below must replace user.cfg
    // without writing through the link or deleting it, and must keep the 0600 mode set above.
    ASSERT_EQ(::symlink(target.c_str(), (path + ".tmp").c_str()), 0);
    ASSERT_EQ(uv.setConfigFile(path), ZT_OK);
    ASSERT_EQ(uv.set("count", Value::integer(5)), ZT_OK);
    EXPECT_EQ(uv.lastSaveResult(), ZT_OK) << uv.lastSaveReason();
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    std::stringstream elsewhere;
    elsewhere << std::ifstream(target).rdbuf();
    EXPECT_EQ(elsewhere.str(), "untouched\n");
    EXPECT_TRUE(std::filesystem::is_symlink(path + ".tmp"));
    // The folder must hold just these three names, so the save left no scratch file of its own.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"elsewhere", "user.cfg", "user.cfg.tmp"}));

    // The file's folder goes away: the change's save fails and keeps its reason.
    ASSERT_EQ(std::remove(path.c_str()), 0);
    ASSERT_EQ(std::remove(target.c_str()), 0);
    ASSERT_EQ(std::remove((path + ".tmp").c_str()), 0);
    ASSERT_EQ(::rmdir(folder.c_str()), 0);
    ASSERT_EQ(uv.set("count", Value::integer(6)), ZT_OK);
    EXPECT_EQ(uv.lastSaveResult(), ZTRC_FAILED);
    EXPECT_EQ(uv.lastSaveReason(), "cannot write the file (No such file or directory)");
}

} // namespace
