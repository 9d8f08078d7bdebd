/*
 * Handles dialogs without a user: each dialog takes its answer from a queue of prepared
 * DialogAnswers, and each dialog opened becomes a DialogRecord. Records go into a history whose
 * size is limited; when it overflows, the oldest records are dropped and added to a forgotten
 * count, and an optional observer sees each new record. Message dialogs are handled in one call.
 * File and info dialogs are built in steps: setup, then setTitle, addFileType or setText, then
 * open, which consumes the pending record and fills result_.
 */
#include "zolt/core/DialogService.h"

namespace zolt {

DialogAnswer DialogAnswer::files(std::vector<std::string> paths)
{
    DialogAnswer a;
    a.kind = Kind::Paths;
    a.paths = std::move(paths);
    return a;
}

DialogAnswer DialogAnswer::folder(const std::string& path)
{
    // A folder answer is a Paths answer that holds one path.
    return files({path});
}

DialogAnswer DialogAnswer::cancel()
{
    return DialogAnswer();
}

DialogAnswer DialogAnswer::choice(int number)
{
    DialogAnswer a;
    a.kind = Kind::Number;
    a.number = number;
    return a;
}

bool DialogService::take(DialogAnswer& out)
{
    if (answers_.empty())
        return false;
    // Answers are used in the order they were queued, one for each dialog opened.
    out = std::move(answers_.front());
    answers_.pop_front();
    return true;
}

void DialogService::record(DialogRecord rec)
{
    shown_.push_back(std::move(rec));
    // The history is trimmed before the observer runs; since setLimit allows no limit below one,
    // the record just added is not the one dropped.
    forgetOverLimit();
    if (observer_)
        observer_(shown_.back());
}

void DialogService::forgetOverLimit()
{
    while (shown_.size() > limit_) {
        shown_.pop_front();
        ++forgotten_;
    }
}

void DialogService::clearShown()
{
    // Cleared records also count as forgotten, so forgotten_ plus shown_.size() grows by exactly
    // one for each record.
    forgotten_ += shown_.size();
    shown_.clear();
}

void DialogService::setLimit(std::size_t limit)
{
    // A limit of zero becomes one.
    limit_ = limit > 0 ? limit : 1;
    forgetOverLimit();
}

ZtResult DialogService::openMessage(const Message& message, const std::string& formatted,
    const std::string& title, const std::string& help, const std::string& cookie)
{
    DialogRecord rec;
    rec.kind = "message";
    rec.title = title;
    rec.text = formatted;
    rec.table = message.table();
    rec.id = message.id();
    rec.code = message.code();
    rec.arguments = message.arguments();
    rec.help = help;
    rec.cookie = cookie;
    rec.answered = take(rec.answer);
    // With no queued answer, the message dialog gets choice 0.
    if (!rec.answered)
        rec.answer = DialogAnswer::choice(0);
    // A Number answer becomes the result directly, e.g. choice(3) gives ZtResult 3; a Paths answer
    // gives ZTRC_ABORT.
    rec.result = rec.answer.kind == DialogAnswer::Kind::Number ? static_cast<ZtResult>(rec.answer.number)
                                                               : ZTRC_ABORT;
    // The result is copied out before rec is moved into the history.
    ZtResult result = rec.result;
    record(std::move(rec));
    return result;
}

void DialogService::recordCommandMessage(const Message& message, const std::string& formatted)
{
    DialogRecord rec;
    rec.kind = "command";
    rec.text = formatted;
    rec.table = message.table();
    rec.id = message.id();
    rec.code = message.code();
    rec.arguments = message.arguments();
    // Command messages never take a queued answer; their result is the message's own code.
    rec.answered = true;
    rec.result = message.code();
    record(std::move(rec));
}

bool DialogService::setup(const std::string& kind)
{
    if (kind != "fileOpen" && kind != "fileSave" && kind != "dir" && kind != "info")
        return false;
    // Setting up again throws away any pending dialog that was never opened.
    pending_ = DialogRecord();
    pending_.kind = kind;
    hasPending_ = true;
    result_.clear();
    return true;
}

bool DialogService::setTitle(const std::string& title)
{
    if (!hasPending_)
        return false;
    pending_.title = title;
    return true;
}

bool DialogService::addFileType(DialogFileType type)
{
    // File types are accepted only for fileOpen and fileSave dialogs.
    if (!hasPending_ || (pending_.kind != "fileOpen" && pending_.kind != "fileSave"))
        return false;
    pending_.fileTypes.push_back(std::move(type));
    return true;
}

bool DialogService::setText(const std::string& text)
{
    if (!hasPending_)
        return false;
    pending_.text = text;
    return true;
}

ZtResult DialogService::open(bool forced)
{
    if (!hasPending_)
        return ZTRC_FAILED;
    // The pending dialog is used up even when it ends in abort; the next open needs a fresh setup.
    DialogRecord rec = std::move(pending_);
    hasPending_ = false;
    result_.clear();
    rec.forced = forced;
    rec.answered = take(rec.answer);
    bool info = rec.kind == "info";
    if (!rec.answered)
        rec.answer = info ? DialogAnswer::choice(0) : DialogAnswer::cancel();

    if (info && rec.answer.kind == DialogAnswer::Kind::Number) {
        result_.push_back(Value::integer(rec.answer.number));
        rec.result = ZT_OK;
    } else if (!info && rec.answer.kind == DialogAnswer::Kind::Paths && !rec.answer.paths.empty()) {
        // A dir dialog keeps only the first path: an answer with 3 paths gives 1 result value.
        size_t n = rec.kind == "dir" ? 1 : rec.answer.paths.size();
        for (size_t i = 0; i < n; ++i)
            result_.push_back(Value::string(rec.answer.paths[i]));
        rec.result = ZT_OK;
    } else {
        // An answer of the wrong kind, or an empty path list, aborts and leaves result_ empty.
        rec.result = ZTRC_ABORT;
    }
    ZtResult result = rec.result;
    record(std::move(rec));
    return result;
}

} // namespace zolt
