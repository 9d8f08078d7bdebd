// host.expect.message and host.expect.log: expectations on what was shown and logged.
// Each reads on from where the previous one of its kind matched, so a script states
// messages and log entries in the order they come.

#include "HostCall.h"

#include "zolt/CommandText.h"
#include "zolt/core/Host.h"

namespace zolt::headless {

namespace {

bool isMessage(const DialogRecord& record)
{
    return record.kind == "command" || record.kind == "message";
}

std::string describe(const DialogRecord& record)
{
    std::string text = record.table + " " + std::to_string(record.id) + " code:" + Printer::hex(record.code);
    for (const auto& [n, value] : record.arguments)
        text += " " + std::to_string(n) + ":" + Printer::valueText(value);
    return text;
}

} // namespace

// host.expect.message TABLE ID [code:CODE] [ARG...] | none: fails unless a message
// shown since the last match (a command's message or a message dialog) is entry ID of
// TABLE, with that code when given and exactly those arguments (as texts, from 1) when
// given. "none": fails when any message was shown since the last match.
ZtResult ExpectMessage(HostCall& call)
{
    // Records are counted by their number among all made, as the record forgets old ones.
    const std::deque<DialogRecord>& shown = call.host.dialogs().shown();
    const size_t first = call.host.dialogs().firstShown();
    size_t& seenUpTo = call.state->messagesRead;
    const size_t read = seenUpTo > first ? seenUpTo - first : 0;
    if (call.args.count() == 1 && call.args.at(0) == "none" && !call.args.has("code")) {
        seenUpTo = first + shown.size();
        for (size_t i = read; i < shown.size(); ++i) {
            if (isMessage(shown[i]))
                return call.fail(ZTRC_FAILED, "a message was shown: " + describe(shown[i]));
        }
        return ZT_OK;
    }
    int id = 0;
    unsigned code = 0;
    const bool byCode = call.args.has("code");
    if (call.args.count() < 2 || !Arguments::toInt(call.args.at(1), id)
        || (byCode && !Arguments::toCode(call.args.named("code", ""), code)))
        return call.fail(ZTRC_INVALIDARG, "usage: host.expect.message TABLE ID [code:CODE] [ARG...] | none");
    const std::vector<std::string> wanted(call.args.positional().begin() + 2, call.args.positional().end());
    std::string seen;
    for (size_t i = read; i < shown.size(); ++i) {
        const DialogRecord& r = shown[i];
        if (!isMessage(r))
            continue;
        seen += "\n" + describe(r);
        if (r.table != call.args.at(0) || r.id != static_cast<unsigned>(id) || (byCode && r.code != code))
            continue;
        if (!wanted.empty()) {
            std::vector<std::string> have;
            for (const auto& [n, value] : r.arguments)
                have.push_back(value.text());
            if (have != wanted)
                continue;
        }
        seenUpTo = first + i + 1;
        return ZT_OK;
    }
    return call.fail(ZTRC_FAILED, "no such message; shown:" + (seen.empty() ? std::string(" none") : seen));
}

// host.expect.log SUBSYSTEM [TEXT [type:CODE] [sub:TEXT]]: fails unless an entry
// written to the subsystem since the last match has that text (and type, and a
// sub-entry of that text). With no text: fails when any entry was written since.
ZtResult ExpectLog(HostCall& call)
{
    if (call.args.count() < 1 || call.args.count() > 2)
        return call.fail(ZTRC_INVALIDARG, "usage: host.expect.log SUBSYSTEM [TEXT [type:CODE] [sub:TEXT]]");
    const std::string& subsystem = call.args.at(0);
    // Entries are counted by their number among all written, as the log forgets old ones.
    size_t first = 0;
    const std::vector<LogEntry> entries = call.host.log().entries(subsystem, &first);
    size_t& seenUpTo = call.state->logRead[subsystem];
    if (seenUpTo > first + entries.size())
        seenUpTo = 0;
    size_t read = seenUpTo > first ? seenUpTo - first : 0;
    if (call.args.count() == 1) {
        const size_t from = read;
        seenUpTo = first + entries.size();
        if (from < entries.size())
            return call.fail(ZTRC_FAILED, "logged: " + zt::Quote(entries[from].text));
        return ZT_OK;
    }
    unsigned type = 0;
    const bool byType = call.args.has("type");
    if (byType && !Arguments::toCode(call.args.named("type", ""), type))
        return call.fail(ZTRC_INVALIDARG, "type: needs a code");
    std::string seen;
    for (size_t i = read; i < entries.size(); ++i) {
        const LogEntry& e = entries[i];
        seen += "\n" + Printer::hex(e.type) + " " + zt::Quote(e.text);
        if (e.text != call.args.at(1) || (byType && e.type != type))
            continue;
        if (call.args.has("sub")) {
            const std::string sub = call.args.named("sub", "");
            bool found = false;
            for (const LogEntry& s : e.subEntries)
                found = found || s.text == sub;
            if (!found)
                continue;
        }
        seenUpTo = first + i + 1;
        return ZT_OK;
    }
    return call.fail(ZTRC_FAILED, "no such entry in " + subsystem + "; logged:" + (seen.empty() ? std::string(" none") : seen));
}

} // namespace zolt::headless
