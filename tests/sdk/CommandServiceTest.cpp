// The command service: registering commands, argument filling, queries, nesting,
// blocks, the settle hook and the messages commands leave.

#include "HostFixture.h"

namespace {

using zolt::Command;
using zolt::Ref;
using zolt::Value;
using zolt::ValueArray;

// A command of the kind the servers layer registers: declared arguments, an execute
// that records what it got, and a query of its "level" argument.
class ProbeCommand : public Command {
public:
    // Declares five arguments in a fixed order, so index 0 is target, 1 label, 2 level, 3 scale
    // and 4 on; execute and query below rely on these indexes.
    ProbeCommand(std::vector<std::string>& log, std::function<void(ProbeCommand&)> body)
        : log_(log), body_(std::move(body))
    {
        addArgument("target", "&item");
        addArgument("label", "string");
        addArgument("level", "integer");
        addArgument("scale", "float");
        addArgument("on", "boolean");
        setArgumentFlags(2, 2);
    }

    // Builds one line with a field per declared argument, joined by "|", where an unset argument
    // shows as "-" and a set one as its string form; for example, "probe.run ID hello 3 0.5 true"
    // logs "ID|hello|3|0.5|1". The line is logged before body_ runs, so any command the body
    // starts logs after its caller.
    void execute(unsigned) override
    {
        std::string got;
        for (int i = 0; i < argumentCount(); ++i)
            got += (i ? "|" : "") + (isSet(i) ? stringArgument(i, "") : std::string("-"));
        log_.push_back(got);
        if (body_)
            body_(*this);
    }

    // Only the level argument can be queried, and the answer is always 42 followed by the current
    // label text; for example, "label:{a b} level:?" yields {"42", "a b"}. Any other index, such
    // as 1 or 9, is refused.
    ZtResult query(unsigned index, ValueArray& values) override
    {
        if (index != 2)
            return ZTRC_INVALIDARG;
        values.add(Value::integer(42));
        values.add(Value::string(stringArgument(1, "")));
        return ZT_OK;
    }

private:
    // Refers to the fixture's log, so every command made by the fixture writes into one shared
    // vector that must outlive the commands.
    std::vector<std::string>& log_;
    std::function<void(ProbeCommand&)> body_;
};

class CommandService : public HostFixture {
protected:
    // Registers a factory that makes a fresh ProbeCommand for each run, capturing the body by
    // value. Because this is a void helper, a failing ASSERT returns only from here, and the test
    // goes on.
    void add(const std::string& name, std::function<void(ProbeCommand&)> body = {})
    {
        ASSERT_EQ(host->commands().add(name, [this, body]() { return Ref<Command>(new ProbeCommand(log, body)); }),
            ZT_OK);
    }

    // Holds one line per executed ProbeCommand and stays empty when a run is refused or only
    // queried.
    std::vector<std::string> log;
};

// Each case runs its text, checks the result code, and then checks either the single line the
// command logged or that it never executed.
TEST_F(CommandService, FillsArgumentsByPositionAndName)
{
    add("probe.run");
    CZtUser_Item mat = make("Parvex");
    std::string id = mat.GetIdentity();
    const struct {
        std::string text;
        ZtResult rc;
        const char* got; // empty: the command did not run
    } cases[] = {
        {"probe.run", ZT_OK, "-|-|-|-|-"},
        {"probe.run " + id + " hello 3 0.5 true", ZT_OK, "ID|hello|3|0.5|1"},
        {"probe.run level:7 " + id + " {two words}", ZT_OK, "ID|two words|7|-|-"},
        {"probe.run label:x target:" + id + " 12", ZT_OK, "ID|x|12|-|-"},
        {"probe.run {" + mat.GetUniqueName() + "}", ZT_OK, "ID|-|-|-|-"},
        // A name that matches no item is refused; an empty one leaves the argument unset.
        {"probe.run Nobody001 y", ZTRC_INVALIDARG, ""},
        {"probe.run label:y target:Nobody001", ZTRC_INVALIDARG, ""},
        {"probe.run {} y", ZT_OK, "-|y|-|-|-"},
        {"probe.run on:off", ZT_OK, "-|-|-|-|0"},
        {"probe.run - - notanumber", ZTRC_INVALIDARG, ""},
        {"probe.run scale:1,5", ZTRC_INVALIDARG, ""},
        {"probe.run colour:red", ZTRC_INVALIDARG, ""},
        {"probe.run label:a label:b", ZTRC_INVALIDARG, ""},
        {"probe.run a b 1 2 0 extra", ZTRC_INVALIDARG, ""},
        {"probe.run \"open", ZTRC_INVALIDARG, ""},
        {"probe.walk", ZTRC_NOTFOUND, ""},
    };
    for (const auto& c : cases) {
        // Cleared per case so each case sees only its own run.
        log.clear();
        EXPECT_EQ(run(c.text), c.rc) << c.text;
        std::string expected = c.got;
        // The item identity is known only at run time, so every "ID" placeholder in the expected
        // line is replaced with it.
        for (size_t at; (at = expected.find("ID")) != std::string::npos;)
            expected.replace(at, 2, id);
        // An empty expectation means argument filling or lookup failed before execute was reached.
        if (expected.empty()) {
            EXPECT_TRUE(log.empty()) << c.text;
        } else {
            EXPECT_EQ(log, std::vector<std::string>{expected}) << c.text;
        }
    }
}

TEST_F(CommandService, UnknownItemIsRefusedWithItsReason)
{
    add("probe.run");
    EXPECT_EQ(run("probe.run {No Body}"), ZTRC_INVALIDARG);
    // The refusal reason is kept on the newest history record, quoting the unmatched name.
    EXPECT_EQ(host->commandService().history().back().reason, "argument target names no item: \"No Body\"");
    EXPECT_TRUE(log.empty());
    // A query of a command whose item names nothing is refused the same way.
    ZtResult rc = ZT_OK;
    // A query stops at the same item lookup, so it returns no values and reports the failure
    // through rc.
    EXPECT_TRUE(query("probe.run Nobody001 level:?", &rc).empty());
    EXPECT_EQ(rc, ZTRC_INVALIDARG);
}

TEST_F(CommandService, QueriesThroughNewCommandAndThroughExecute)
{
    add("probe.run");
    ZtResult rc = ZTRC_FAILED;
    // The "?" marks level as the queried argument; the label is filled first, which is why the
    // answer carries "a b".
    EXPECT_EQ(query("probe.run label:{a b} level:?", &rc), (std::vector<std::string>{"42", "a b"}));
    EXPECT_EQ(rc, ZT_OK);
    // Together with the log check below, this shows that a query never reaches execute.
    EXPECT_TRUE(log.empty()) << "a query does not execute";

    CZtUser_CommandService svc;
    CZtUser_Command cmd;
    // NewCommand fills arguments without executing, and QueryIndex then calls ProbeCommand::query
    // directly, so only index 2 succeeds.
    ASSERT_EQ(svc.NewCommand(cmd, "probe.run label:z"), ZT_OK);
    CZtUser_ValueArray values;
    EXPECT_EQ(svc.QueryIndex(cmd, 1, values), ZTRC_INVALIDARG);
    EXPECT_EQ(svc.QueryIndex(cmd, 9, values), ZTRC_INVALIDARG);
    EXPECT_EQ(svc.QueryIndex(cmd, 2, values), ZT_OK);
    EXPECT_EQ(values.Count(), 2u);
    EXPECT_EQ(svc.NewCommand(cmd, "probe.nothing"), ZTRC_NOTFOUND);

    // A "?" in the first position queries target, which query refuses.
    EXPECT_EQ(run("probe.run ? x"), ZTRC_INVALIDARG) << "the query of the first argument";
    // A "?" in the third position queries level; the run is recorded as a Query with the two
    // values, and nothing executes.
    EXPECT_EQ(run("probe.run {} y ?"), ZT_OK);
    const auto& h = host->commandService().history();
    EXPECT_EQ(h.back().kind, zolt::CommandRecord::Kind::Query);
    EXPECT_EQ(h.back().values.size(), 2u);
    EXPECT_TRUE(log.empty());
}

TEST_F(CommandService, CommandRunFromInsideACommandRunsAtOnce)
{
    std::vector<std::string> order;
    add("probe.inner", [&](ProbeCommand& c) { order.push_back("inner " + c.stringArgument(1, "")); });
    add("probe.outer", [&](ProbeCommand&) {
        order.push_back("outer begins");
        CZtUser_CommandService svc;
        // The nested run completes before ExecuteArgString returns, so "inner one" is logged
        // before "inner ok".
        ZtResult rc = svc.ExecuteArgString(0xFFFFFFFFu, 0, "probe.inner label:one");
        order.push_back(rc == ZT_OK ? "inner ok" : "inner failed");
        svc.ExecuteArgString(0xFFFFFFFFu, 0, "probe.inner label:two");
        order.push_back("outer ends");
    });
    int settled = 0;
    // The hook runs once, after the top-level command finishes; a command run inside it is
    // recorded at depth 0 but does not trigger the hook again.
    host->commandService().setSettleHook([&] {
        ++settled;
        run("probe.inner label:settle"); // commands run while settling do not settle again
    });
    ASSERT_EQ(run("probe.outer"), ZT_OK);
    EXPECT_EQ(order, (std::vector<std::string>{"outer begins", "inner one", "inner ok", "inner two",
                         "outer ends", "inner settle"}));
    EXPECT_EQ(settled, 1);
    const auto& h = host->commandService().history();
    // There are four records: the outer command at depth 0, its two inner runs at depth 1, and the
    // run from the settle hook at depth 0.
    ASSERT_EQ(h.size(), 4u);
    EXPECT_EQ(h[0].text, "probe.outer");
    EXPECT_EQ(h[0].depth, 0);
    EXPECT_EQ(h[1].depth, 1);
    EXPECT_EQ(h[2].depth, 1);
    EXPECT_EQ(h[3].depth, 0);
    EXPECT_EQ(host->commandService().depth(), 0);
}

TEST_F(CommandService, ThrownCodesBecomeResultsAndNothingEscapes)
{
    // A thrown code becomes the run's result, while any other exception becomes ZTRC_FAILED; the
    // depth check afterwards shows nesting is unwound in both cases.
    add("probe.throwcode", [](ProbeCommand&) { throw 0x80000017u; });
    add("probe.throwother", [](ProbeCommand&) { throw std::runtime_error("no"); });
    // Setting a failing code on the message without throwing also becomes the run's result.
    add("probe.fail", [](ProbeCommand& c) { c.message().setCode(ZTRC_NOTFOUND); });
    EXPECT_EQ(run("probe.throwcode"), ZTRC_NOSCENE);
    EXPECT_EQ(run("probe.throwother"), ZTRC_FAILED);
    EXPECT_EQ(run("probe.fail"), ZTRC_NOTFOUND);
    EXPECT_EQ(host->commandService().depth(), 0);
}

TEST_F(CommandService, TopLevelMessagesAreRecorded)
{
    // The %1 and %2 placeholders are filled from message arguments 1 and 2, giving "Engine cpu
    // version 5".
    host->messageTables().define("parvex.item", 1007, "Engine %1 version %2");
    add("probe.about", [](ProbeCommand& c) {
        c.message().setCode(ZT_OK);
        c.message().setMessage("parvex.item", 1007);
        c.message().setArgument(1, Value::string("cpu"));
        c.message().setArgument(2, Value::integer(5));
    });
    // Message 1011 is not defined in the table, so its text falls back to "parvex.item:1011".
    add("probe.refuse", [](ProbeCommand& c) {
        c.message().setCode(0x84800004u);
        c.message().setMessage("parvex.item", 1011);
    });
    // This refusal happens at depth 1, and the table expects no dialog for it.
    add("probe.wrap", [](ProbeCommand&) {
        CZtUser_CommandService().ExecuteArgString(0xFFFFFFFFu, 0, "probe.refuse");
    });
    const struct {
        const char* text;
        ZtResult rc;
        bool recorded;
        const char* formatted;
    } cases[] = {
        {"probe.about", ZT_OK, true, "Engine cpu version 5"},
        {"!probe.about", ZT_OK, true, "Engine cpu version 5"},
        {"probe.refuse", 0x84800004u, true, "parvex.item:1011"},
        {"!probe.refuse", 0x84800004u, false, ""},
        {"probe.wrap", ZT_OK, false, ""},
        {"probe.run", ZT_OK, false, ""},
    };
    // Must be registered before the loop, because the last case runs it; that case sets no message
    // and shows no dialog.
    add("probe.run");
    for (const auto& c : cases) {
        // Clearing the dialogs per case makes the count check below apply to this run alone.
        host->dialogs().clearShown();
        EXPECT_EQ(run(c.text), c.rc) << c.text;
        // With a "!" prefix, a successful message is still shown but a failing one is not.
        ASSERT_EQ(host->dialogs().shown().size(), c.recorded ? 1u : 0u) << c.text;
        if (!c.recorded)
            continue;
        const zolt::DialogRecord& r = host->dialogs().shown()[0];
        EXPECT_EQ(r.kind, "command");
        EXPECT_EQ(r.text, c.formatted);
        EXPECT_EQ(r.code, c.rc);
    }
}

TEST_F(CommandService, RegistryRefusesTakenNamesAndBlocksNest)
{
    add("probe.run");
    // Registration refuses a name already taken, the name "channel.create", an empty name, and an
    // empty factory.
    EXPECT_EQ(host->commands().add("probe.run", [] { return Ref<Command>(); }), ZTRC_FAILED);
    EXPECT_EQ(host->commands().add("channel.create", [] { return Ref<Command>(); }), ZTRC_FAILED);
    EXPECT_EQ(host->commands().add("", [] { return Ref<Command>(); }), ZTRC_FAILED);
    EXPECT_EQ(host->commands().add("probe.none", {}), ZTRC_FAILED);
    // A factory that returns a null command is accepted at registration, but running that command
    // reports ZTRC_NOTFOUND.
    ASSERT_EQ(host->commands().add("probe.empty", [] { return Ref<Command>(); }), ZT_OK);
    EXPECT_EQ(run("probe.empty"), ZTRC_NOTFOUND);

    CZtUser_CommandService svc;
    // Ending a block when none is open fails.
    EXPECT_EQ(svc.BlockEnd(), ZTRC_FAILED);
    ASSERT_EQ(svc.BlockBegin("Outer", 0), ZT_OK);
    ASSERT_EQ(svc.BlockBegin("Parvex", 0), ZT_OK);
    run("probe.run");
    // Running a command leaves open blocks untouched, and they are listed in the order they were
    // opened.
    EXPECT_EQ(host->commandService().openBlocks(), (std::vector<std::string>{"Outer", "Parvex"}));
    ASSERT_EQ(svc.BlockEnd(), ZT_OK);
    ASSERT_EQ(svc.BlockEnd(), ZT_OK);
    EXPECT_TRUE(host->commandService().openBlocks().empty());
}

TEST_F(CommandService, TheHistoryKeepsTheNewestRecordsOfALongSession)
{
    std::vector<std::string> log;
    add("probe.run");
    add("probe.outer", [&](ProbeCommand&) {
        // Records made while a command runs never move its own record away.
        for (int i = 0; i < 10; ++i)
            CZtUser_CommandService().ExecuteArgString(0xFFFFFFFFu, 0, "probe.run label:inner");
    });
    zolt::CommandService& service = host->commandService();
    // With a limit of 4, the checks below allow the history to hold up to 18 records, since the
    // outer command adds ten inner records while it runs, but it never holds fewer than 4.
    service.setHistoryLimit(4);
    std::size_t outer = 0;
    for (int i = 0; i < 50; ++i) {
        // Records are numbered by creation, so the count taken before the run is the number the
        // outer command's record receives.
        if (i == 30)
            outer = service.recorded();
        ASSERT_EQ(run(i == 30 ? "probe.outer" : "probe.run label:n" + std::to_string(i)), ZT_OK);
        EXPECT_LE(service.history().size(), 8u + 10u) << i;
        if (i == 30) {
            // The outer command's record must still be findable after its ten inner records were
            // made.
            ASSERT_NE(service.record(outer), nullptr);
            EXPECT_EQ(service.record(outer)->text, "probe.outer");
        }
    }
    // The total is 60: 49 plain runs, one outer run and its ten inner runs, numbered 0 to 59.
    EXPECT_EQ(service.recorded(), 60u);
    EXPECT_GE(service.history().size(), 4u);
    EXPECT_EQ(service.record(0), nullptr) << "forgotten";
    EXPECT_EQ(service.record(60), nullptr) << "not made";
    ASSERT_NE(service.record(59), nullptr);
    EXPECT_EQ(service.record(59)->text, "probe.run label:n49");
    // record() returns a pointer into the history itself, so the newest record is
    // history().back().
    EXPECT_EQ(&service.history().back(), service.record(59));

    // Clearing empties the history but keeps the counter, so the next record is numbered 60.
    service.clearHistory();
    EXPECT_EQ(service.recorded(), 60u) << "numbers go on after a clear";
    EXPECT_EQ(service.record(59), nullptr);
    ASSERT_EQ(run("probe.run label:after"), ZT_OK);
    ASSERT_NE(service.record(60), nullptr);
    EXPECT_EQ(service.record(60)->text, "probe.run label:after");
}

} // namespace
