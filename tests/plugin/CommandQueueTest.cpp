// The queued host commands: one block per run, order, query results, and the exact
// texts the dialogs send, with hostile text kept as one argument.

#include "HostFixture.h"

#include "zolt/ZoltCommandQueue.h"
#include "zolt/ZoltDialog.h"

namespace {

using zolt::CommandRecord;
using zolt::DialogAnswer;
using Kind = zolt::CommandRecord::Kind;

// The fixture for the queue tests reads the host's command history. Tests that make several runs
// call clearHistory first, so that only the records of the latest run are left.
class CommandQueue : public HostFixture {
protected:
    // This is a reference into the command service, so a later run or clearHistory changes what a
    // caller already holds.
    const std::vector<CommandRecord>& history() { return host->commandService().history(); }

    // The history as "kind text" lines.
    std::vector<std::string> lines()
    {
        std::vector<std::string> out;
        for (const CommandRecord& r : history()) {
            // Execute maps to "run ", Query to "query " and BlockBegin to "begin ". Any other kind
            // maps to "end" with no trailing space. For example, a block begin whose text is
            // "Parvex" becomes the line "begin Parvex".
            const char* kind = r.kind == Kind::Execute ? "run "
                : r.kind == Kind::Query                ? "query "
                : r.kind == Kind::BlockBegin           ? "begin "
                                                       : "end";
            // A BlockEnd's text is dropped, so its line is exactly "end" whatever text the record
            // carries.
            out.push_back(kind + (r.kind == Kind::BlockEnd ? std::string() : r.text));
        }
        return out;
    }
};

// Running an empty queue must record nothing: no begin/end pair, and no block left open in the
// command service.
TEST_F(CommandQueue, EmptyRunOpensNoBlock)
{
    ZoltCommandQueue queue;
    queue.run();
    EXPECT_TRUE(history().empty());
    EXPECT_TRUE(host->commandService().openBlocks().empty());
}

TEST_F(CommandQueue, RunsInOrderInsideOneBlockAndEmptiesTheQueue)
{
    ZoltCommandQueue queue;
    queue.push("user.defNew name:%s type:integer", "test.first");
    // This command is unknown to the host. Its record at history index 2 (index 0 is the block
    // begin) carries ZTRC_NOTFOUND, and the commands after it still run.
    queue.push("no.such.command %d", 5); // fails, the run goes on
    queue.push("user.value name:%s value:%d", "test.first", 7);
    queue.push("dialog.setup dir");
    queue.push("dialog.open");
    // query hands back a shared result vector that stays empty until run fills it.
    auto answer = queue.query("dialog.result ?");
    EXPECT_TRUE(answer->empty()) << "empty until the queue runs";
    // The answer is queued before run because the dialog.open inside the run takes it.
    host->dialogs().queueAnswer(DialogAnswer::folder("/chosen"));
    queue.run();

    // The expected history is one begin named "Parvex", then the six texts in push order with
    // their format arguments substituted, then one end.
    const std::vector<std::string> expected = {
        "begin Parvex",
        "run user.defNew name:test.first type:integer",
        "run no.such.command 5",
        "run user.value name:test.first value:7",
        "run dialog.setup dir",
        "run dialog.open",
        "query dialog.result ?",
        "end",
    };
    EXPECT_EQ(lines(), expected);
    EXPECT_EQ(history()[2].result, ZTRC_NOTFOUND);
    EXPECT_TRUE(host->commandService().openBlocks().empty());
    EXPECT_EQ(*answer, std::vector<std::string>{"/chosen"});
    // The fixture's query reads the value after the block has closed. This shows that 7 was stored
    // even though a failed command ran before it.
    EXPECT_EQ(query("user.value name:test.first value:?"), std::vector<std::string>{"7"});

    // The history is cleared so that any record left after the second run would have to come from
    // that run.
    host->commandService().clearHistory();
    queue.run();
    EXPECT_TRUE(history().empty()) << "a second run has nothing left to run";
}

TEST_F(CommandQueue, QueryResultsOutliveTheQueueAndStayEmptyWhenRefused)
{
    // The result pointers are declared outside the queue's scope so they can be read after the
    // queue is destroyed.
    std::shared_ptr<std::vector<std::string>> several, refused, malformed;
    {
        ZoltCommandQueue queue;
        queue.push("dialog.setup fileOpen");
        queue.push("dialog.open");
        several = queue.query("dialog.result ?");
        refused = queue.query("no.such.query ?");
        // The unterminated quote makes this query text malformed, and its result is expected to
        // stay empty rather than fail the whole run.
        malformed = queue.query("dialog.title \"unterminated ?");
        host->dialogs().queueAnswer(DialogAnswer::files({"/a/1.pvxar", "/b/2.pvxar", "/c/3.pvxar"}));
        queue.run();
    }
    // Three chosen files give three entries, in the order the dialog returned them.
    EXPECT_EQ(*several, (std::vector<std::string>{"/a/1.pvxar", "/b/2.pvxar", "/c/3.pvxar"}));
    EXPECT_TRUE(refused->empty());
    EXPECT_TRUE(malformed->empty());
}

TEST_F(CommandQueue, ClearDropsCommandsWithoutRunningThem)
{
    ZoltCommandQueue queue;
    queue.push("user.defNew name:never type:integer");
    auto answer = queue.query("dialog.result ?");
    // clear drops both the queued command and the pending query. The query's vector is never
    // filled, and run then records nothing.
    queue.clear();
    queue.run();
    EXPECT_TRUE(history().empty());
    EXPECT_TRUE(answer->empty());
}

TEST_F(CommandQueue, TextsOfAnyLengthArriveWhole)
{
    const std::string value(6000, 'v');
    ZoltCommandQueue queue;
    queue.push("user.defNew name:test.long type:string");
    queue.push("user.value name:test.long value:%s", value.c_str());
    queue.run();
    // Four records are expected: begin, defNew, value, end. Index 2 is the 6000-character value
    // command, which must arrive untruncated.
    ASSERT_EQ(history().size(), 4u);
    EXPECT_EQ(history()[2].text, "user.value name:test.long value:" + value);
    EXPECT_EQ(history()[2].result, ZT_OK);
    EXPECT_EQ(query("user.value name:test.long value:?"), std::vector<std::string>{value});
}

class Dialogs : public CommandQueue {
protected:
    // The texts the last dialog sent, without the block lines.
    std::vector<std::string> sent()
    {
        std::vector<std::string> out;
        for (const CommandRecord& r : history())
            if (r.kind == Kind::Execute || r.kind == Kind::Query)
                out.push_back(r.text);
        return out;
    }
    // This returns the last shown dialog, or a static empty record when none was shown, so the
    // field checks never index an empty list.
    const zolt::DialogRecord& shown()
    {
        static const zolt::DialogRecord none;
        return host->dialogs().shown().empty() ? none : host->dialogs().shown().back();
    }
};

TEST_F(Dialogs, FileDialogsSendTheirCommandsAsOneBlockAndAnswerTheFirstPath)
{
    // Each case pairs the setup style the dialog must send with the function under test. The same
    // expectations then apply to both the open and the save dialog.
    const struct {
        const char* style;
        std::string (*dialog)(const std::string&, const std::string&, const std::string&);
    } cases[] = {{"fileOpen", &ZoltDialog::fileOpenDialog}, {"fileSave", &ZoltDialog::saveFileDialog}};
    for (const auto& c : cases) {
        host->commandService().clearHistory();
        host->dialogs().queueAnswer(DialogAnswer::files({"/x/first.pvxar", "/y/second.pvxar"}));
        // Two paths are answered and the dialog returns only the first one, "/x/first.pvxar".
        EXPECT_EQ(c.dialog("Open A Parvex...", "Parvex", "pvxar"), "/x/first.pvxar") << c.style;
        // fileTypeCustom takes its format and extension from the third argument, its description
        // from the second, and its pattern as "*." plus the third argument. From ("…", "Parvex",
        // "pvxar") that gives "pvxar" "Parvex" "*.pvxar" "pvxar".
        const std::vector<std::string> expected = {
            std::string("dialog.setup ") + c.style,
            "dialog.title \"Open A Parvex...\"",
            "dialog.fileTypeCustom \"pvxar\" \"Parvex\" \"*.pvxar\" \"pvxar\"",
            "dialog.open",
            "dialog.result ?",
        };
        EXPECT_EQ(sent(), expected) << c.style;
        // All five texts sit inside one block named "Parvex", opened first and closed last.
        EXPECT_EQ(history().front().kind, Kind::BlockBegin);
        EXPECT_EQ(history().front().text, "Parvex");
        EXPECT_EQ(history().back().kind, Kind::BlockEnd);
        for (const CommandRecord& r : history()) {
            if (r.kind == Kind::Execute) {
                EXPECT_EQ(r.result, ZT_OK) << r.text;
            }
        }

        EXPECT_EQ(shown().kind, c.style);
        EXPECT_EQ(shown().title, "Open A Parvex...");
        ASSERT_EQ(shown().fileTypes.size(), 1u);
        EXPECT_EQ(shown().fileTypes[0].format, "pvxar");
        EXPECT_EQ(shown().fileTypes[0].description, "Parvex");
        EXPECT_EQ(shown().fileTypes[0].pattern, "*.pvxar");
        EXPECT_EQ(shown().fileTypes[0].extension, "pvxar");
    }
}

TEST_F(Dialogs, FolderDialogAndCancels)
{
    host->dialogs().queueAnswer(DialogAnswer::folder("/out/bakes"));
    EXPECT_EQ(ZoltDialog::fileDirectoryDialog("Parvex Bake To Disk"), "/out/bakes");
    const std::vector<std::string> expected = {
        "dialog.setup dir", "dialog.title \"Parvex Bake To Disk\"", "dialog.open", "dialog.result ?"};
    EXPECT_EQ(sent(), expected);
    EXPECT_EQ(shown().kind, "dir");

    host->dialogs().queueAnswer(DialogAnswer::cancel());
    EXPECT_EQ(ZoltDialog::fileDirectoryDialog("Parvex Bake To Disk"), "");
    host->dialogs().queueAnswer(DialogAnswer::cancel());
    EXPECT_EQ(ZoltDialog::fileOpenDialog("Open", "Parvex", "pvxar"), "");
    // No answer is queued for the save dialog, and the test expects the same empty string as a
    // cancel.
    EXPECT_EQ(ZoltDialog::saveFileDialog("Save", "Parvex presets", "pvxprs"), "") << "nothing queued: cancelled";
}

TEST_F(Dialogs, InfoBoxIsForcedOpenAndDropsTheAnswer)
{
    // A choice answer is queued even though infoBox returns nothing. The pendingAnswers check
    // below shows that the dialog consumed it.
    host->dialogs().queueAnswer(DialogAnswer::choice(3));
    ZoltDialog::infoBox("Parvex", "Please select a Shader Group to add a Parvex Item.");
    // The info box opens with "+dialog.open", and that prefix is what makes the shown record's
    // forced flag true.
    const std::vector<std::string> expected = {"dialog.setup info", "dialog.title \"Parvex\"",
        "dialog.msg \"Please select a Shader Group to add a Parvex Item.\"", "+dialog.open", "dialog.result ?"};
    EXPECT_EQ(sent(), expected);
    EXPECT_EQ(shown().kind, "info");
    EXPECT_TRUE(shown().forced);
    EXPECT_EQ(shown().title, "Parvex");
    EXPECT_EQ(shown().text, "Please select a Shader Group to add a Parvex Item.");
    EXPECT_EQ(host->dialogs().pendingAnswers(), 0u);
}

TEST_F(Dialogs, HostileTextsReachTheHostAsOneArgument)
{
    // The long text ends with a quote, braces, a backslash, a newline and format specifiers, so
    // quoting and formatting are tested past 5200 characters.
    std::string huge(5200, 'w');
    huge += "\"}{\\\n%s%n";
    const std::string texts[] = {
        "say \"hi\"",
        "closing } brace",
        "{braced}",
        "back\\slash\\",
        "\\\"",
        "two\nlines\r\n",
        "100% %s %n %d",
        "name:value ? !x +y",
        "",
        " leading and trailing ",
        huge,
    };
    // Each text serves at once as title, description and extension. The shown fields must equal it
    // exactly, and the pattern must be "*." plus the text.
    for (const std::string& text : texts) {
        // Both lists are reset on every pass so that shown() and the result checks see only this
        // text's dialogs.
        host->dialogs().clearShown();
        host->commandService().clearHistory();
        host->dialogs().queueAnswer(DialogAnswer::files({"/chosen"}));
        EXPECT_EQ(ZoltDialog::fileOpenDialog(text, text, text), "/chosen") << text;
        EXPECT_EQ(shown().title, text);
        ASSERT_EQ(shown().fileTypes.size(), 1u) << text;
        EXPECT_EQ(shown().fileTypes[0].format, text);
        EXPECT_EQ(shown().fileTypes[0].description, text);
        EXPECT_EQ(shown().fileTypes[0].pattern, "*." + text);
        EXPECT_EQ(shown().fileTypes[0].extension, text);
        for (const CommandRecord& r : history()) {
            if (r.kind == Kind::Execute) {
                EXPECT_EQ(r.result, ZT_OK) << r.text;
            }
        }

        host->dialogs().queueAnswer(DialogAnswer::folder("/folder"));
        EXPECT_EQ(ZoltDialog::fileDirectoryDialog(text), "/folder");
        EXPECT_EQ(shown().title, text);

        // No answer is queued here, so this checks only that the title and message reach the info
        // box intact.
        ZoltDialog::infoBox(text, text);
        EXPECT_EQ(shown().kind, "info");
        EXPECT_EQ(shown().title, text);
        EXPECT_EQ(shown().text, text);
    }
}

} // namespace
