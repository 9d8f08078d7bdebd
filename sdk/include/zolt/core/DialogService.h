#pragma once
// Standard dialogs and messages of the host. Nobody sits in front of this host: each
// dialog takes the next answer from a queue that a script or test fills, and every
// dialog or message shown is recorded. Like the log and the command history the record
// is bounded: it keeps the newest records (1000 unless set otherwise) and forgets older
// ones, so a long session does not grow without end.
//
// Answers: a list of paths (a file dialog takes them all, a folder dialog the first),
// a cancel, or a number (a message's or information box's answer, 0 to go on). An
// answer of the wrong kind is taken as a cancel. With the queue empty, file and folder
// dialogs are cancelled and messages answer 0.

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "zolt/ZtResult.h"
#include "zolt/core/Message.h"
#include "zolt/core/Value.h"

namespace zolt {

struct DialogAnswer {
    enum class Kind { Paths, Cancel, Number };
    Kind kind = Kind::Cancel;
    std::vector<std::string> paths;
    int number = 0;

    static DialogAnswer files(std::vector<std::string> paths);
    static DialogAnswer folder(const std::string& path);
    static DialogAnswer cancel();
    static DialogAnswer choice(int number);
};

struct DialogFileType {
    std::string format;      // the host's name of the format
    std::string description; // shown to the user ("Parvex")
    std::string pattern;     // "*.pvxar"
    std::string extension;   // "pvxar"
};

struct DialogRecord {
    // "fileOpen", "fileSave", "dir", "info" (the dialog commands), "message" (a message
    // opened at once as a dialog) or "command" (the message a top-level command left).
    std::string kind;
    std::string title;
    std::string text; // the dialog.msg text, or the message formatted by its table
    std::vector<DialogFileType> fileTypes;
    std::string table; // message table and id; empty table for the dialog commands
    unsigned id = 0;
    ZtResult code = ZT_OK;
    std::map<int, Value> arguments; // message arguments by number, from 1
    std::string help;
    std::string cookie;
    bool forced = false;   // opened with the '+' prefix
    bool answered = false; // false when the queue was empty and the default was used
    DialogAnswer answer;   // the answer taken
    ZtResult result = ZT_OK;
};

class DialogService {
public:
    // Queues the answer for the next dialog or message.
    void queueAnswer(DialogAnswer answer) { answers_.push_back(std::move(answer)); }
    size_t pendingAnswers() const { return answers_.size(); }
    void clearAnswers() { answers_.clear(); }

    // The records kept, oldest first.
    const std::deque<DialogRecord>& shown() const { return shown_; }
    // The number of the first record kept among every record ever made (counting from
    // 0), so that a reader can tell which it has seen; records cleared count as forgotten.
    std::size_t firstShown() const { return forgotten_; }
    void clearShown();
    // How many records are kept (at least 1); older ones are forgotten.
    static constexpr std::size_t DefaultLimit = 1000;
    void setLimit(std::size_t limit);
    // Called with every record as it is made (the headless host prints them).
    void setObserver(std::function<void(const DialogRecord&)> observer) { observer_ = std::move(observer); }

    // Opens a message at once as a dialog; answers the number taken (0 by default)
    // or ZTRC_ABORT for a cancel.
    ZtResult openMessage(const Message& message, const std::string& formatted, const std::string& title,
        const std::string& help, const std::string& cookie);
    // Records the message a top-level command left for the user.
    void recordCommandMessage(const Message& message, const std::string& formatted);

    // The dialog commands: setup starts a dialog of a kind ("fileOpen", "fileSave",
    // "dir", "info"; false for others), the setters fill it, open shows it and keeps
    // its result for result(); ZTRC_FAILED without a setup, ZTRC_ABORT on cancel.
    bool setup(const std::string& kind);
    bool setTitle(const std::string& title);
    bool addFileType(DialogFileType type);
    bool setText(const std::string& text);
    ZtResult open(bool forced);
    // Values of the latest dialog: its paths, or its number for an information box;
    // empty after a cancel or a new setup.
    const std::vector<Value>& result() const { return result_; }

private:
    bool take(DialogAnswer& out);
    void record(DialogRecord record);
    void forgetOverLimit();

    std::deque<DialogAnswer> answers_;
    std::deque<DialogRecord> shown_;
    std::size_t forgotten_ = 0; // records made before the first one kept
    std::size_t limit_ = DefaultLimit;
    std::function<void(const DialogRecord&)> observer_;
    DialogRecord pending_;
    bool hasPending_ = false;
    std::vector<Value> result_;
};

} // namespace zolt
