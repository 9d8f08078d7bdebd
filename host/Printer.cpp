/*
 * Formats host events (results, query values, dialogs, log entries, failures) as text lines and
 * writes them to one output stream. Each public method builds its text with the static helpers
 * hex, codeText and valueText, then hands it to write. write escapes line breaks, writes under a
 * mutex and flushes, so lines from several threads stay whole. The helpers in the anonymous
 * namespace describe a dialog record's answer and message for dialog().
 */
#include "Printer.h"

#include <cstdio>
#include <ostream>

#include "zolt/CommandText.h"

namespace zolt::headless {

namespace {

std::string answerKind(const DialogAnswer& a)
{
    switch (a.kind) {
    case DialogAnswer::Kind::Cancel:
        return "cancel";
    case DialogAnswer::Kind::Number:
        return "choice " + std::to_string(a.number);
    case DialogAnswer::Kind::Paths: {
        std::string text = "files";
        for (const std::string& p : a.paths)
            text += " " + zt::Quote(p);
        return text;
    }
    }
    // Reached only for a kind value outside the three handled cases, which gives an empty answer
    // text.
    return "";
}

// The answer taken; " (default)" marks one the host chose with no answer queued.
std::string answerText(const DialogRecord& record)
{
    // An unqueued Cancel answer, for example, reads "cancel (default)".
    return answerKind(record.answer) + (record.answered ? "" : " (default)");
}

std::string messageText(const DialogRecord& record)
{
    // The table, id and hex code come first, then each argument as "N:VALUE" in the record's
    // order; table t, id 7, code 0 and no arguments give "t:7 code:0x00000000".
    std::string text = record.table + ":" + std::to_string(record.id) + " code:" + Printer::hex(record.code);
    for (const auto& [n, value] : record.arguments)
        text += " " + std::to_string(n) + ":" + Printer::valueText(value);
    return text;
}

} // namespace

std::string Printer::hex(ZtResult rc)
{
    char buf[16];
    // Upper-case digits padded with zeros to eight, so 3 prints as 0x00000003; the 16-byte buffer
    // holds these 10 characters and the terminator.
    std::snprintf(buf, sizeof buf, "0x%08X", rc);
    return buf;
}

std::string Printer::valueText(const Value& value)
{
    switch (value.type()) {
    case Value::Type::None: return "(none)";
    case Value::Type::String: return zt::Quote(value.text());
    default: return value.text();
    }
}

std::string Printer::oneLine(const std::string& text)
{
    return zt::Escaped(text, {{'\n', "\\n"}, {'\r', "\\r"}});
}

const char* Printer::codeName(ZtResult rc)
{
    switch (rc) {
    case ZTRC_FAILED: return "failed";
    case ZTRC_NOTIMPL: return "not implemented";
    case ZTRC_OUTOFMEMORY: return "out of memory";
    case ZTRC_INVALIDARG: return "invalid argument";
    case ZTRC_NOINTERFACE: return "no such interface";
    case ZTRC_ABORT: return "aborted";
    case ZTRC_NOTFOUND: return "not found";
    case ZTRC_NOSCENE: return "no scene";
    default: return "";
    }
}

std::string Printer::codeText(ZtResult rc)
{
    const std::string name = codeName(rc);
    // A code with no name prints as bare hex, such as 0x00000000, with no empty brackets.
    return name.empty() ? hex(rc) : hex(rc) + " (" + name + ")";
}

void Printer::write(const std::string& text)
{
    // Wrapped in a one-element list so that every single line goes through the same locked path.
    write(std::vector<std::string>{text});
}

void Printer::write(const std::vector<std::string>& lines)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::string& text : lines)
        out_ << oneLine(text) << '\n';
    // Flushed on each call so that events appear as they happen, even when the stream is buffered
    // or redirected.
    out_.flush();
}

void Printer::line(const std::string& text)
{
    write(text);
}

void Printer::result(const std::string& name, ZtResult rc)
{
    write("result " + name + " " + codeText(rc));
}

void Printer::queryValue(const Value& value)
{
    write("  = " + valueText(value));
}

void Printer::dialog(const DialogRecord& record)
{
    // A "command" record is the message a command left; it is printed as a message line, without
    // dialog fields or an answer.
    if (record.kind == "command") {
        write("message " + messageText(record) + " text:" + zt::Quote(record.text));
        return;
    }
    std::string text = "dialog " + record.kind;
    if (record.kind == "message")
        text += " " + messageText(record);
    if (!record.title.empty())
        text += " title:" + zt::Quote(record.title);
    if (!record.text.empty())
        text += " text:" + zt::Quote(record.text);
    for (const DialogFileType& type : record.fileTypes)
        text += " type:" + zt::Quote(type.format + " " + type.description + " " + type.pattern + " " + type.extension);
    if (!record.cookie.empty())
        text += " cookie:" + zt::Quote(record.cookie);
    if (record.forced)
        text += " forced";
    text += " answer:" + answerText(record) + " result:" + hex(record.result);
    write(text);
}

void Printer::log(const std::string& subsystem, const LogEntry& entry)
{
    // All lines of an entry are gathered first and written in one call, so its sub lines stay
    // directly under it even while another thread logs.
    std::vector<std::string> lines{"log " + subsystem + " " + hex(entry.type) + " " + zt::Quote(entry.text)};
    for (const LogEntry& sub : entry.subEntries)
        lines.push_back("  sub " + hex(sub.type) + " " + zt::Quote(sub.text));
    write(lines);
}

void Printer::fail(const std::string& where, const std::string& reason)
{
    write("FAIL " + where + ": " + reason);
}

} // namespace zolt::headless
