// How zolt's script lines read a word NAME:VALUE: a named argument of the command, refused
// as a usage error (changing nothing) by every command that does not take that name, and
// one whole path for the host commands whose arguments are paths (an alias name "keep:"
// included), where a path may start with a path alias.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ScriptFixture.h"
#include "zolt/core/SceneFile.h"

namespace {

class ArgumentForms : public ScriptFixture {
protected:
    // What a line could change: the current scene and its text (items, channels, values,
    // links), the time and the item selection.
    std::string state()
    {
        std::string text, reason;
        EXPECT_TRUE(zolt::SceneFile::write(*host->currentScene(), text, reason)) << reason;
        std::string selected;
        for (const zolt::SelectionPacket* p = host->selection().scan(zolt::Selection::ItemType, nullptr); p;
             p = host->selection().scan(zolt::Selection::ItemType, p))
            selected += " " + p->item()->identity();
        return text + "\ntime " + zolt::Value::real(host->selection().time()).text() + "\nselected" + selected;
    }
};

TEST_F(ArgumentForms, ANamedArgumentACommandDoesNotTakeIsAUsageErrorAndChangesNothing)
{
    ASSERT_EQ(run({"host.item.new mask", "!channel.create f float item:mask001", "host.select mask001"}), 0)
        << out.str();
    const auto usage = [](const std::string& command, const std::string& name, const std::string& value) {
        return "usage: " + command + " takes no argument named " + name + " (a value holding ':' goes in braces: {"
            + name + ":" + value + "})";
    };
    const struct {
        std::string line;
        std::string reason;
    } cases[] = {
        {"host.scene.new bare:yes", usage("host.scene.new", "bare", "yes")},
        {"host.item.new mask name:other", usage("host.item.new", "name", "other")},
        {"host.item.duplicate mask001 times:2", usage("host.item.duplicate", "times", "2")},
        {"host.item.delete mask001 now:", usage("host.item.delete", "now", "")},
        {"host.select render:yes", usage("host.select", "render", "yes")},
        {"host.time.set 2 at:now", usage("host.time.set", "at", "now")},
        {"host.link parent mask001 polyRender001 at:0", usage("host.link", "at", "0")},
        {"host.channel.set mask001 f 3 mine:linear", usage("host.channel.set", "mine", "linear")},
        {"host.channel.set mask001 f mine:linear", usage("host.channel.set", "mine", "linear")},
        {"host.channel.key mask001 f 1 3 layer:edit", usage("host.channel.key", "layer", "edit")},
        {"host.channel.get mask001 f tolerance:1", usage("host.channel.get", "tolerance", "1")},
        {"host.expect.message parvex.item 1012 kit:x.pvxar", usage("host.expect.message", "kit", "x.pvxar")},
        {"host.expect.log vdl-pvx {parvex: bake} level:3", usage("host.expect.log", "level", "3")},
        // The SDK's built-ins refuse a name they do not take before they run.
        {"item.channel f 3 item:mask001 mine:linear", "no argument mine"},
        {"item.channel f mine:linear item:mask001", "no argument mine"},
        {"channel.create g float item:mask001 colour:red", "no argument colour"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const zolt::Scene* current = host->currentScene();
        const std::string before = state();
        out.str("");
        EXPECT_EQ(run({c.line, "host.expect.result 0x80000003"}), 0) << out.str();
        EXPECT_TRUE(printed("  because " + c.reason)) << out.str();
        EXPECT_EQ(host->currentScene(), current) << "no scene was made";
        EXPECT_EQ(state(), before) << "nothing changed";
    }
    // The expectations, which check the line before them, fail themselves: host.expect.values
    // with the same reason (the braced value is what it would have checked), host.expect.result,
    // none of whose values holds a ':', with what it takes.
    const std::string resultUsage = "usage: host.expect.result ok|fail|CODE";
    const struct {
        std::string line;
        std::string reason;
    } expectations[] = {
        {"host.expect.values mine:0", usage("host.expect.values", "mine", "0")},
        {"host.expect.result code:0",
            resultUsage + " (it takes no argument named code, only ok, fail or a result code)"},
        {"host.expect.result ok code:0",
            resultUsage + " (it takes no argument named code, only ok, fail or a result code)"},
        {"host.expect.result {code:0}", resultUsage + " (ok, fail or a result code such as 0x80000000 or 0)"},
        {"host.expect.result passed", resultUsage + " (ok, fail or a result code such as 0x80000000 or 0)"},
    };
    for (const auto& e : expectations) {
        SCOPED_TRACE(e.line);
        out.str("");
        EXPECT_EQ(run({"dialog.result ?", e.line}), 1) << out.str();
        EXPECT_TRUE(printed("FAIL test: " + e.reason)) << out.str();
    }
    EXPECT_EQ(run({"dialog.result ?", "host.expect.values {mine:0}"}), 1) << "the braced value is checked";
    EXPECT_TRUE(printed("FAIL test: dialog.result answered nothing with 0x00000000")) << out.str();
    // The names a command takes are read as before.
    EXPECT_EQ(run({"host.channel.set mask001 f 3 time:0 action:edit", "host.channel.expect mask001 f 3 layer:edit"}),
        0)
        << out.str();
}

TEST_F(ArgumentForms, PathArgumentsAreReadWholeAndMayStartWithAnAlias)
{
    std::string folder = ::testing::TempDir() + "argument-forms-XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const RemovedAtEnd removed{folder};
    ASSERT_EQ(run({"host.alias {out:} /tmp/out"}), 0);
    std::string resolved;
    const std::string badName = "an alias name ends in ':', its only one";
    const std::string emptyFolder = "an alias's folder cannot be empty (it would name the root folder)";

    const struct {
        std::string line;
        const char* result;  // host.expect.result of the line
        std::string printed; // a line it prints (or its reason), or empty
    } steps[] = {
        {"host.alias keep: {" + folder + "}", "ok", "alias \"keep:\" \"" + folder + "\""},
        {"host.alias zz: out", "ok", "alias \"zz:\" \"out\""},
        {"host.scene.save keep:t.zscene", "ok", "saved \"keep:t.zscene\""},
        {"host.expect.file keep:t.zscene", "ok", ""},
        {"host.item.new mask", "ok", ""},
        {"host.scene.load keep:t.zscene", "ok", "loaded \"keep:t.zscene\" 3 items"},
        {"host.answer files keep:a.pvxar b:c.pvxar", "ok", ""},
        // A path whose start is no alias is the path as written, not a usage error.
        {"host.expect.file none:such.zscene", "0x80000000", "  because no file none:such.zscene"},
        // A blank missing after the alias name: no alias is named, none is removed. A name
        // with a ':' before its end would serve no path (a path is matched at its first
        // ':'), and an empty folder would name the root folder: both are refused the same way.
        {"host.alias keep:t", "0x80000003", "  because " + badName},
        {"host.alias a:b: out", "0x80000003", "  because " + badName},
        {"host.alias keep:: out", "0x80000003", "  because " + badName},
        {"host.alias e: {}", "0x80000003", "  because " + emptyFolder},
        {"host.alias keep: {}", "0x80000003", "  because " + emptyFolder},
        {"host.expect.file e:etc/hostname", "0x80000000", "  because no file e:etc/hostname"},
        {"host.alias keep:", "ok", "alias \"keep:\" unset"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.line);
        out.str("");
        EXPECT_EQ(run({s.line, std::string("host.expect.result ") + s.result}), 0) << out.str();
        if (!s.printed.empty()) {
            EXPECT_TRUE(printed(s.printed)) << out.str();
        }
        if (s.result == std::string("0x80000003")) {
            ASSERT_TRUE(host->aliases().resolve("keep:x", resolved)) << "keep: stays";
            EXPECT_EQ(resolved, folder + "/x");
            for (const char* unset : {"a:b:x", "a:x", "e:etc/hostname"})
                EXPECT_FALSE(host->aliases().resolve(unset, resolved)) << unset << " is " << resolved;
        }
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/t.zscene")) << "saved in the alias's folder";
    EXPECT_EQ(host->currentScene()->findItem("mask001"), nullptr) << "the scene saved before the item came back";
    EXPECT_FALSE(host->aliases().resolve("keep:x", resolved)) << "keep: was removed";
    ASSERT_TRUE(host->aliases().resolve("zz:x", resolved));
    EXPECT_EQ(resolved, "out/x");
    ASSERT_TRUE(host->aliases().resolve("out:x", resolved)) << "out: stays";
    EXPECT_EQ(resolved, "/tmp/out/x");

    // The file dialog takes the paths as they were given.
    ASSERT_EQ(run({"dialog.setup fileOpen", "dialog.open"}), 0) << out.str();
    const std::vector<zolt::Value> expected = {
        zolt::Value::string("keep:a.pvxar"), zolt::Value::string("b:c.pvxar")};
    EXPECT_EQ(host->dialogs().result(), expected);
}

} // namespace
