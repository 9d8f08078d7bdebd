// The dialog commands and message dialogs, answered from the queue, and what gets
// recorded of them.

#include "HostFixture.h"

namespace {

using zolt::DialogAnswer;

// Runs whole dialogs through the SDK command service the way the plug-in does, so that tests can
// queue answers and read what the dialog service recorded.
class Dialog : public HostFixture {
protected:
    // Runs one dialog the way the plug-in's dialogs do: inside a block, then the
    // result query. Answers the values and the open command's result.
    std::vector<std::string> dialog(const std::vector<std::string>& commands, ZtResult* openRc)
    {
        // The block is named "Parvex"; RecordsWhatWasShown checks that this block begin is the
        // first record of the history.
        CZtUser_CommandService svc;
        EXPECT_EQ(svc.BlockBegin("Parvex", 0), ZT_OK);
        for (const std::string& c : commands) {
            // Any command containing "dialog.open" (including "+dialog.open") hands its result
            // back instead of being checked, since a cancelled, wrong or missing answer makes it
            // ZTRC_ABORT; every other command must succeed.
            ZtResult rc = run(c);
            if (c.find("dialog.open") != std::string::npos)
                *openRc = rc;
            else
                EXPECT_EQ(rc, ZT_OK) << c;
        }
        // The result is queried while the block is still open, before BlockEnd.
        std::vector<std::string> values = query("dialog.result ?");
        EXPECT_EQ(svc.BlockEnd(), ZT_OK);
        return values;
    }

    // A file dialog of the given style ("fileOpen" or "fileSave") with one custom file type; the
    // title is braced while description and pattern are quoted, so both forms are covered.
    std::vector<std::string> fileOpen(const std::string& style)
    {
        return {"dialog.setup " + style, "dialog.title {Open A Parvex...}",
            "dialog.fileTypeCustom pvxar \"Parvex\" \"*.pvxar\" pvxar", "dialog.open"};
    }
};

TEST_F(Dialog, EachDialogTakesItsScriptedAnswer)
{
    // The message dialog is opened with "+", the force flag, and only its cases expect the record
    // to be marked forced.
    const std::vector<std::string> info = {"dialog.setup info", "dialog.title \"Notice\"",
        "dialog.msg \"Please select a Shader Group to add a Parvex Item.\"", "+dialog.open"};
    const std::vector<std::string> dir = {"dialog.setup dir", "dialog.title {Bake To}", "dialog.open"};
    // Unanswered, a file or folder dialog aborts while an info dialog succeeds with "0". An answer
    // of the wrong kind (a number for a file dialog, an empty path list) aborts but still counts
    // as answered. A folder dialog given several paths keeps only the first.
    const struct {
        const char* name;
        std::vector<std::string> commands;
        std::vector<DialogAnswer> queued; // empty: nothing queued
        ZtResult openRc;
        std::vector<std::string> values;
        // answered: whether the record says a queued answer was taken; forced: whether it marks
        // the open as forced.
        bool answered;
        bool forced;
    } cases[] = {
        {"open one", fileOpen("fileOpen"), {DialogAnswer::files({"/tmp/a.pvxar"})}, ZT_OK, {"/tmp/a.pvxar"}, true,
            false},
        {"open several", fileOpen("fileOpen"), {DialogAnswer::files({"/a b/1.pvxar", "/c/2.pvxar"})}, ZT_OK,
            {"/a b/1.pvxar", "/c/2.pvxar"}, true, false},
        {"open cancelled", fileOpen("fileOpen"), {DialogAnswer::cancel()}, ZTRC_ABORT, {}, true, false},
        {"open unanswered", fileOpen("fileOpen"), {}, ZTRC_ABORT, {}, false, false},
        {"open given a number", fileOpen("fileOpen"), {DialogAnswer::choice(0)}, ZTRC_ABORT, {}, true, false},
        {"open given no path", fileOpen("fileOpen"), {DialogAnswer::files({})}, ZTRC_ABORT, {}, true, false},
        {"save", fileOpen("fileSave"), {DialogAnswer::files({"/tmp/out.pvxprs"})}, ZT_OK, {"/tmp/out.pvxprs"},
            true, false},
        {"save cancelled", fileOpen("fileSave"), {DialogAnswer::cancel()}, ZTRC_ABORT, {}, true, false},
        {"folder", dir, {DialogAnswer::folder("/tmp/bake")}, ZT_OK, {"/tmp/bake"}, true, false},
        {"folder takes the first path", dir, {DialogAnswer::files({"/x", "/y"})}, ZT_OK, {"/x"}, true, false},
        {"folder cancelled", dir, {DialogAnswer::cancel()}, ZTRC_ABORT, {}, true, false},
        {"info unanswered", info, {}, ZT_OK, {"0"}, false, true},
        {"info answered", info, {DialogAnswer::choice(3)}, ZT_OK, {"3"}, true, true},
        {"info cancelled", info, {DialogAnswer::cancel()}, ZTRC_ABORT, {}, true, true},
    };
    for (const auto& c : cases) {
        // Queue and record are both cleared per case, so each case runs on exactly its own answers
        // and sees exactly its own dialog.
        host->dialogs().clearAnswers();
        host->dialogs().clearShown();
        for (const DialogAnswer& a : c.queued)
            host->dialogs().queueAnswer(a);
        // A value no case expects, so an open result that was never written cannot match by
        // chance.
        ZtResult openRc = 0x12345678u;
        EXPECT_EQ(dialog(c.commands, &openRc), c.values) << c.name;
        EXPECT_EQ(openRc, c.openRc) << c.name;
        // Each case queues at most one answer, and it must be consumed even when it was of the
        // wrong kind.
        EXPECT_EQ(host->dialogs().pendingAnswers(), 0u) << c.name;
        ASSERT_EQ(host->dialogs().shown().size(), 1u) << c.name;
        const zolt::DialogRecord& r = host->dialogs().shown()[0];
        EXPECT_EQ(r.answered, c.answered) << c.name;
        EXPECT_EQ(r.forced, c.forced) << c.name;
        // The record keeps the open command's result as well.
        EXPECT_EQ(r.result, c.openRc) << c.name;
        // Only message dialogs fill the table name (see MessagesOpenedAtOnceTakeANumber); command
        // dialogs leave it empty.
        EXPECT_TRUE(r.table.empty()) << c.name;
    }
}

TEST_F(Dialog, RecordsWhatWasShown)
{
    // A title holding quotes, braces, a backslash and a line break, passed through Quote, must
    // arrive in the record unchanged.
    const std::string title = "Open \"m.pvxar\" {again}\\\nplease";
    host->dialogs().queueAnswer(DialogAnswer::files({"/p.pvxar"}));
    ZtResult rc = 0;
    dialog({"dialog.setup fileOpen", "dialog.title " + zt::Quote(title),
               "dialog.fileTypeCustom pvxar " + zt::Quote("Parvex \"archive\"") + " \"*.pvxar\" pvxar",
               "dialog.open"},
        &rc);
    ASSERT_EQ(host->dialogs().shown().size(), 1u);
    const zolt::DialogRecord& r = host->dialogs().shown()[0];
    EXPECT_EQ(r.kind, "fileOpen");
    EXPECT_EQ(r.title, title);
    ASSERT_EQ(r.fileTypes.size(), 1u);
    EXPECT_EQ(r.fileTypes[0].format, "pvxar");
    EXPECT_EQ(r.fileTypes[0].description, "Parvex \"archive\"");
    EXPECT_EQ(r.fileTypes[0].pattern, "*.pvxar");
    EXPECT_EQ(r.fileTypes[0].extension, "pvxar");
    ASSERT_EQ(r.answer.kind, DialogAnswer::Kind::Paths);

    // The whole dialog ran as one block named Parvex, at the top level.
    const auto& h = host->commandService().history();
    // Seven at least: block begin, the four dialog commands, the result query and block end.
    ASSERT_GE(h.size(), 7u);
    EXPECT_EQ(h.front().kind, zolt::CommandRecord::Kind::BlockBegin);
    EXPECT_EQ(h.front().text, "Parvex");
    EXPECT_EQ(h.back().kind, zolt::CommandRecord::Kind::BlockEnd);
    // The record just before BlockEnd is the result query, so the query ran inside the block.
    EXPECT_EQ(h[h.size() - 2].kind, zolt::CommandRecord::Kind::Query);
}

TEST_F(Dialog, AnswersAreTakenInOrderAcrossDialogs)
{
    host->dialogs().queueAnswer(DialogAnswer::cancel());
    host->dialogs().queueAnswer(DialogAnswer::folder("/second"));
    host->dialogs().queueAnswer(DialogAnswer::choice(1));
    ZtResult rc = 0;
    // The first dialog takes the cancel and returns nothing, the second takes the folder, and
    // choice(1) is left in the queue.
    EXPECT_TRUE(dialog(fileOpen("fileOpen"), &rc).empty());
    EXPECT_EQ(dialog({"dialog.setup dir", "dialog.open"}, &rc), std::vector<std::string>{"/second"});
    EXPECT_EQ(host->dialogs().pendingAnswers(), 1u);

    // A new setup forgets the previous result.
    ASSERT_EQ(run("dialog.setup fileSave"), ZT_OK);
    EXPECT_TRUE(query("dialog.result ?").empty());
}

TEST_F(Dialog, MisusedDialogCommandsFail)
{
    // Open or title before any setup fails, an unknown style is an invalid argument, file types
    // are refused for folder and info dialogs, a second open after an info dialog was opened
    // fails, and "dialog.result" without "?" is not implemented.
    const struct {
        std::vector<std::string> before;
        const char* text;
        ZtResult rc;
    } cases[] = {
        {{}, "dialog.open", ZTRC_FAILED},
        {{}, "dialog.title x", ZTRC_FAILED},
        {{}, "dialog.setup colourPicker", ZTRC_INVALIDARG},
        {{"dialog.setup dir"}, "dialog.fileTypeCustom a b c d", ZTRC_FAILED},
        {{"dialog.setup info"}, "dialog.fileTypeCustom a b c d", ZTRC_FAILED},
        {{"dialog.setup info", "+dialog.open"}, "dialog.open", ZTRC_FAILED},
        {{}, "dialog.result", ZTRC_NOTIMPL},
    };
    for (const auto& c : cases) {
        // All cases share one host in order; each case's preparing commands run first and their
        // results are not checked.
        for (const std::string& b : c.before)
            run(b);
        EXPECT_EQ(run(c.text), c.rc) << c.text;
    }
}

// A long session does not grow: the record keeps the newest dialogs, and numbers them
// among all shown so that a reader can tell which it has seen.
TEST_F(Dialog, TheRecordKeepsTheNewestDialogsOnly)
{
    const size_t limit = zolt::DialogService::DefaultLimit;
    // 500 dialogs more than the limit, so the oldest 500 must have been dropped.
    const size_t count = limit + 500;
    for (size_t i = 0; i < count; ++i) {
        ZtResult rc = 0;
        // Each dialog's title is its index, so the kept titles show which dialogs survived.
        dialog({"dialog.setup info", "dialog.title " + std::to_string(i), "+dialog.open"}, &rc);
        ASSERT_EQ(rc, ZT_OK) << i;
    }
    const auto& shown = host->dialogs().shown();
    ASSERT_EQ(shown.size(), limit);
    // firstShown is the number of dialogs shown before the oldest one still kept: count - limit.
    EXPECT_EQ(host->dialogs().firstShown(), count - limit);
    EXPECT_EQ(shown.front().title, std::to_string(count - limit));
    EXPECT_EQ(shown.back().title, std::to_string(count - 1));

    // Lowering the limit trims the record at once to the newest three; shown is a reference to the
    // record, so it sees the trim.
    host->dialogs().setLimit(3);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(host->dialogs().firstShown(), count - 3);
    EXPECT_EQ(shown.front().title, std::to_string(count - 3));

    host->dialogs().clearShown();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(host->dialogs().firstShown(), count) << "cleared records count as forgotten";
}

TEST_F(Dialog, MessagesOpenedAtOnceTakeANumber)
{
    // Message 1002 of table "parvex.item", whose text has one placeholder, %1.
    host->messageTables().define("parvex.item", 1002, "The archive %1 is missing.");
    // A choice of 0 succeeds and any other choice becomes the result itself (choice 1 gives 1); a
    // cancel or a path aborts; with nothing queued the message succeeds unanswered.
    const struct {
        const char* name;
        std::vector<DialogAnswer> queued;
        ZtResult result;
        bool answered;
    } cases[] = {
        {"go on", {DialogAnswer::choice(0)}, ZT_OK, true},
        {"another answer", {DialogAnswer::choice(1)}, 1u, true},
        {"cancelled", {DialogAnswer::cancel()}, ZTRC_ABORT, true},
        {"given a path", {DialogAnswer::files({"/x"})}, ZTRC_ABORT, true},
        {"unanswered", {}, ZT_OK, false},
    };
    for (const auto& c : cases) {
        host->dialogs().clearShown();
        for (const DialogAnswer& a : c.queued)
            host->dialogs().queueAnswer(a);
        CZtUser_StdDialogService svc;
        CZtUser_Message msg;
        ASSERT_TRUE(svc.MessageAllocate(msg));
        ASSERT_EQ(msg.SetMsg("parvex.item", 1002), ZT_OK);
        ASSERT_EQ(msg.SetCode(0x5000032u), ZT_OK);
        // Argument 1 fills %1 in the text; argument 2 is not used by the text but is still
        // recorded, as an integer value.
        ASSERT_TRUE(msg.SetArg(1, std::string("/gone/m.pvxar")));
        ASSERT_TRUE(msg.SetArg(2, 7));
        EXPECT_EQ(svc.MessageOpen(msg, "Parvex Error", "", "eijipoXmsppa"), c.result) << c.name;
        ASSERT_EQ(host->dialogs().shown().size(), 1u) << c.name;
        const zolt::DialogRecord& r = host->dialogs().shown()[0];
        EXPECT_EQ(r.kind, "message");
        EXPECT_EQ(r.table, "parvex.item");
        EXPECT_EQ(r.id, 1002u);
        EXPECT_EQ(r.code, 0x5000032u);
        EXPECT_EQ(r.title, "Parvex Error");
        EXPECT_EQ(r.help, "");
        EXPECT_EQ(r.cookie, "eijipoXmsppa");
        EXPECT_EQ(r.text, "The archive /gone/m.pvxar is missing.");
        ASSERT_EQ(r.arguments.size(), 2u);
        EXPECT_EQ(r.arguments.at(2), zolt::Value::integer(7));
        EXPECT_EQ(r.answered, c.answered) << c.name;
    }
}

} // namespace
