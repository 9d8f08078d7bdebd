// Commands: argument binding, queries, messages, flags, button names, notifiers,
// enable, and thrown codes turned into results.

#include "ModuleFixture.h"

namespace {

// A snapshot of a command's message. Argument values are turned into text and keyed by argument
// number, so each case can compare against a plain map.
struct MessageSeen {
    bool has = false;
    ZtResult code = ZT_OK;
    std::string table;
    unsigned id = 0;
    std::map<int, std::string> args;
};

MessageSeen seen(zolt::Command& cmd)
{
    MessageSeen m;
    const zolt::Message& msg = cmd.message();
    m.has = msg.hasMessage();
    m.code = msg.code();
    m.table = msg.table();
    m.id = msg.id();
    for (const auto& [n, v] : msg.arguments())
        m.args[n] = v.text();
    return m;
}

// Result codes are passed to commands as signed decimal text. On two's-complement platforms,
// 0x80000123 becomes "-2147483357".
std::string asArgument(ZtResult code)
{
    return std::to_string(static_cast<int>(code));
}

} // namespace

// Arguments can be given by position, by name in any order, or both. The defaults EchoCommand
// reads for unset ones show up as Label "", Count "-1" and Flag "0".
TEST_F(ModuleFixture, ArgumentsBindByPositionAndByName)
{
    newScene();
    make("TestThing");
    struct Case {
        const char* text;
        bool reports;
        std::map<int, std::string> args;
    };
    // In the third case, the named Count fills slot 3, so the positional "late" goes to the next
    // free slot, Label. With an empty or missing Target, parseArgs fails and execute returns
    // before writing any message; the code stays ZT_OK.
    const Case cases[] = {
        {"test.echo TestThing001 hello 5 true", true, {{1, "TestThing001"}, {2, "hello"}, {3, "5"}, {4, "1"}}},
        {"test.echo Label:{two words} Target:TestThing001 Flag:false Count:7", true,
            {{1, "TestThing001"}, {2, "two words"}, {3, "7"}, {4, "0"}}},
        {"test.echo TestThing001 Count:3 late", true, {{1, "TestThing001"}, {2, "late"}, {3, "3"}, {4, "0"}}},
        {"test.echo TestThing001", true, {{1, "TestThing001"}, {2, ""}, {3, "-1"}, {4, "0"}}},
        {"test.echo Flag:yes Target:TestThing001", true, {{1, "TestThing001"}, {2, ""}, {3, "-1"}, {4, "1"}}},
        // An empty item argument leaves the command without its target.
        {"test.echo {} hello", false, {}},
        {"test.echo", false, {}},
    };
    for (const Case& c : cases) {
        zolt::Ref<zt::ServerCommand> cmd = command(c.text);
        ASSERT_TRUE(cmd) << c.text;
        cmd->execute(0);
        MessageSeen m = seen(*cmd);
        EXPECT_EQ(m.has, c.reports) << c.text;
        EXPECT_EQ(m.code, ZT_OK) << c.text;
        if (c.reports) {
            EXPECT_EQ(m.table, "test.module") << c.text;
            EXPECT_EQ(m.id, 100u) << c.text;
        }
        EXPECT_EQ(m.args, c.args) << c.text;
    }
}

// Each text fails when the host binds it: not an integer, not a boolean, an unknown name, one
// argument too many, or an unknown item. The host answers ZTRC_INVALIDARG without executing.
TEST_F(ModuleFixture, MalformedArgumentsNeverReachTheCommand)
{
    newScene();
    make("TestThing");
    const char* texts[] = {
        "test.echo TestThing001 x notanumber",
        "test.echo TestThing001 x 1 maybe",
        "test.echo Nothing:1",
        "test.echo TestThing001 a 1 1 extra",
        "test.echo NoSuchThing001 hello",
        "test.echo Target:NoSuchThing001",
    };
    for (const char* text : texts) {
        clearEvents();
        EXPECT_EQ(host->commandService().execute(text), ZTRC_INVALIDARG) << text;
    }
}

TEST_F(ModuleFixture, QueryAddsOneValueOrFailsWithNothing)
{
    newScene();
    make("TestThing");
    // Stores 4 in TestThing001's "testCount" channel, which the queries below read back.
    ASSERT_EQ(host->commandService().execute("test.echo TestThing001 Count:4"), ZT_OK);
    struct Case {
        const char* text;
        ZtResult rc;
        std::vector<std::string> values;
    };
    // An unknown item fails at binding with ZTRC_INVALIDARG. An empty or missing Target reaches
    // cmd_Query, whose parseArgs fails, giving ZTRC_FAILED with no value added.
    const Case cases[] = {
        {"test.echo TestThing001 Count:?", ZT_OK, {"4"}},
        {"test.echo TestThing001 Label:x Count:?", ZT_OK, {"4"}},
        {"test.echo NoSuchThing001 Count:?", ZTRC_INVALIDARG, {}},
        {"test.echo {} Count:?", ZTRC_FAILED, {}},
        {"test.echo Count:?", ZTRC_FAILED, {}},
    };
    for (const Case& c : cases) {
        ZtResult rc = ZT_OK;
        EXPECT_EQ(query(c.text, &rc), c.values) << c.text;
        EXPECT_EQ(rc, c.rc) << c.text;
    }
    // The executed value went through the channel: a round trip.
    ASSERT_EQ(host->commandService().execute("test.echo TestThing001 Count:-12"), ZT_OK);
    ZtResult rc = ZTRC_FAILED;
    EXPECT_EQ(query("test.echo TestThing001 Count:?", &rc), std::vector<std::string>{"-12"});
}

TEST_F(ModuleFixture, CommandMessageReachesTheHost)
{
    newScene();
    make("TestThing");
    // Braces group text that holds spaces and quotes. "on" is bound as a true boolean and reported
    // as 1.
    ASSERT_EQ(host->commandService().execute("test.echo TestThing001 {a \"b\"} 9 on"), ZT_OK);
    ASSERT_FALSE(host->dialogs().shown().empty());
    const auto& shown = host->dialogs().shown().back();
    EXPECT_EQ(shown.table, "test.module");
    EXPECT_EQ(shown.id, 100u);
    ASSERT_EQ(shown.arguments.size(), 4u);
    EXPECT_EQ(shown.arguments.at(1).text(), "TestThing001");
    EXPECT_EQ(shown.arguments.at(2).text(), "a \"b\"");
    EXPECT_EQ(shown.arguments.at(3).text(), "9");
    EXPECT_EQ(shown.arguments.at(4).text(), "1");
}

// Whatever the failing command throws, execute returns a result and never lets an exception out.
TEST_F(ModuleFixture, ThrownCodesBecomeResultsAndNothingElseEscapes)
{
    newScene();
    // An arbitrary code; it is passed as text and must come back unchanged.
    const ZtResult code = 0x80000123u;
    const std::string c = asArgument(code);
    struct Case {
        std::string text;
        ZtResult expected;
    };
    const Case cases[] = {
        {"test.fail " + c, code},
        {"test.fail Code:" + asArgument(ZTRC_NOSCENE), ZTRC_NOSCENE},
        {"test.fail", ZTRC_FAILED},
        {"test.fail " + c + " other", ZTRC_FAILED},
        {"test.fail " + c + " Mode:?", code},
    };
    for (const Case& k : cases) {
        ZtResult rc = ZT_OK;
        EXPECT_NO_THROW(rc = host->commandService().execute(k.text)) << k.text;
        EXPECT_EQ(rc, k.expected) << k.text;
    }

    // The same through the host's direct calls on the command object.
    zolt::Ref<zt::ServerCommand> cmd = command("test.fail " + c + " other");
    ASSERT_TRUE(cmd);
    zolt::Ref<zolt::ValueArray> values = zolt::makeRef<zolt::ValueArray>();
    // A failing query returns ZTRC_FAILED and adds nothing to the array.
    EXPECT_EQ(cmd->query(1, *values), ZTRC_FAILED);
    EXPECT_EQ(values->count(), 0);
    cmd = command("test.fail " + c);
    std::string name = "unchanged";
    // On failure, buttonName returns false and leaves the given string untouched.
    EXPECT_FALSE(cmd->buttonName(name));
    EXPECT_EQ(name, "unchanged");
    zolt::Ref<zolt::RefObject> popup;
    // The thrown code becomes uiValueHints' result, and no popup object is handed out.
    EXPECT_EQ(cmd->uiValueHints(0, popup), code);
    EXPECT_FALSE(popup);
    EXPECT_NO_THROW(cmd->execute(0));
    EXPECT_EQ(cmd->message().code(), code);
}

TEST_F(ModuleFixture, FlagsButtonNamesNotifiersAndEnable)
{
    newScene();
    make("TestThing");
    zolt::Ref<zt::ServerCommand> echo = command("test.echo TestThing001 Go");
    ASSERT_TRUE(echo);
    // The value EchoCommand::basic_CmdFlags returns, passed through unchanged.
    EXPECT_EQ(echo->commandFlags(), 0x1000000u);
    std::string name;
    EXPECT_TRUE(echo->buttonName(name));
    EXPECT_EQ(name, "Go");
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(echo->notifiers(), (Pairs{{"select.event", "item +vdt"}, {"channel.event", "+v testCount"}}));
    zolt::Ref<zolt::Message> fine = zolt::makeRef<zolt::Message>();
    EXPECT_TRUE(echo->enabled(*fine));
    EXPECT_FALSE(fine->hasMessage());
    ASSERT_EQ(echo->argumentCount(), 4);
    EXPECT_EQ(echo->argument(0)->type, "&item");
    // Argument 2, Count, carries the query flag set in EchoCommand's constructor; Label carries
    // none.
    EXPECT_EQ(echo->argument(2)->flags, ZT_ARGFLAG_QUERY);
    EXPECT_EQ(echo->argument(1)->flags, 0u);

    zolt::Ref<zt::ServerCommand> unnamed = command("test.echo TestThing001");
    name = "unchanged";
    EXPECT_FALSE(unnamed->buttonName(name));
    EXPECT_EQ(name, "unchanged");

    // Values the host changes after making the command reach the server at the next call.
    ASSERT_TRUE(echo->setArgument(1, zolt::Value::string("Stop")));
    EXPECT_TRUE(echo->buttonName(name));
    EXPECT_EQ(name, "Stop");
    echo->clearArgument(1);
    EXPECT_FALSE(echo->buttonName(name));

    zolt::Ref<zt::ServerCommand> fail = command("test.fail 1 disabled");
    EXPECT_EQ(fail->commandFlags(), 0x6000000u);
    EXPECT_TRUE(fail->notifiers().empty());
    zolt::Ref<zolt::Message> why = zolt::makeRef<zolt::Message>();
    EXPECT_FALSE(fail->enabled(*why));
    EXPECT_EQ(why->code(), ZTRC_FAILED);
    EXPECT_EQ(why->table(), "test.module");
    EXPECT_EQ(why->id(), 7u);
    EXPECT_TRUE(command("test.fail 1 ready")->enabled(*fine));

    // The host does not run a disabled command: the reason is its result, not the
    // code the command would have thrown.
    EXPECT_EQ(host->commandService().execute("test.fail 1 disabled"), ZTRC_FAILED);
    ASSERT_FALSE(host->dialogs().shown().empty());
    EXPECT_EQ(host->dialogs().shown().back().id, 7u);
    EXPECT_EQ(host->commandService().execute("test.fail 1 ready"), 1u);

    // A command with the Command interface only has no arguments and no popups.
    zolt::Ref<zt::ServerCommand> create = command("test.create");
    EXPECT_EQ(create->argumentCount(), 0);
    zolt::Ref<zolt::RefObject> popup;
    EXPECT_EQ(create->uiValueHints(0, popup), ZTRC_NOTIMPL);
    EXPECT_EQ(host->commandService().execute("test.create extra"), ZTRC_INVALIDARG);
}

TEST_F(ModuleFixture, CommandWithoutSceneFailsWithItsCode)
{
    // Without a current scene, cmd_Execute throws ZTRC_NOSCENE, which comes back as the result.
    EXPECT_EQ(host->commandService().execute("test.create"), ZTRC_NOSCENE);
}
