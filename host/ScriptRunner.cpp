/*
 * Runs script text one line at a time and counts command lines and failures. runFile tags each
 * line with "path:number" and feeds it to runLine, then calls finish. runLine sends each line to
 * an expectation, to HostCommands, or as raw text to the host's command service. last_ holds the
 * outcome of the previous command line: a new command line first settles it, reporting it as a
 * failure if it failed. An expectation instead takes last_ over and clears it, so a failure it
 * checks is never reported a second time.
 */
#include "ScriptRunner.h"

#include <fstream>

#include "Arguments.h"
#include "ReadableFile.h"

#include "zolt/core/Host.h"

namespace zolt::headless {

namespace {

// Cuts spaces, tabs and line breaks from both ends and answers "" for an all-blank text; for
// example "  a b \r" gives "a b".
std::string trim(const std::string& text)
{
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return "";
    // first was found, so find_last_not_of finds a character too, and the length is at least 1.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The command name of a line, as far as it can be told (the first word when the line
// does not parse).
std::string nameOf(const std::string& line, const zt::ParsedCommand& parsed, bool ok)
{
    if (ok)
        return parsed.name;
    // With no blank in the line, find_first_of answers npos and substr takes the whole line.
    std::string word = line.substr(0, line.find_first_of(" \t"));
    return word.empty() ? line : word;
}

} // namespace

bool ScriptRunner::runFile(const std::string& path, std::string* reason)
{
    std::string why;
    std::ifstream in;
    // The file is opened only once the check passes; otherwise in stays closed, !in holds, and why
    // carries the check's own reason.
    if (CheckReadableFile(path, why))
        in.open(path);
    if (!in) {
        if (reason)
            *reason = why.empty() ? "cannot be opened" : why;
        return false;
    }
    std::string line;
    int number = 0;
    // Lines are numbered from 1, so the third line runs as "script.zs:3".
    while (std::getline(in, line))
        runLine(path + ":" + std::to_string(++number), line);
    // This runs before the bad() check, so a failure pending from the last line read still counts
    // when reading broke.
    finish();
    if (in.bad()) {
        if (reason)
            *reason = "reading stopped at line " + std::to_string(number + 1);
        return false;
    }
    return true;
}

void ScriptRunner::runLine(const std::string& where, const std::string& raw)
{
    const std::string line = trim(raw);
    // The line is already trimmed, so a comment may be indented.
    if (line.empty() || line[0] == '#')
        return;
    // Expectations count here as lines too.
    ++lines_;
    zt::ParsedCommand parsed;
    std::string error;
    const bool ok = zt::ParseCommand(line, parsed, &error);
    const std::string name = nameOf(line, parsed, ok);
    // Expectations skip settleLast, because they check last_ themselves.
    if (ok && (name == "host.expect.result" || name == "host.expect.values")) {
        printer_.line("> " + line);
        if (name == "host.expect.result")
            expectResult(where, name, parsed);
        else
            expectValues(where, name, parsed);
        return;
    }
    // A failed command not followed by its expectation is reported before the next line.
    settleLast();
    printer_.line("> " + line);
    if (HostCommands::isHostCommand(name)) {
        std::string reason = error;
        // A host line that does not parse gets ZTRC_INVALIDARG, and the parser's error becomes its
        // reason.
        ZtResult rc = ok ? commands_.run(parsed, reason) : ZTRC_INVALIDARG;
        printer_.result(name, rc);
        if (ZtFailed(rc) && !reason.empty())
            printer_.line("  because " + reason);
        last_ = {true, where, name, rc, reason, false, {}};
        return;
    }
    // Any other line goes to the service as its text, including one that did not parse, and the
    // service answers for it.
    runService(where, name, line);
}

void ScriptRunner::runService(const std::string& where, const std::string& name, const std::string& line)
{
    CommandService& service = host_.commandService();
    // The number is taken before execute, so record(record) afterwards finds this command's own
    // record; it is null when no record was made.
    const size_t record = service.recorded();
    ZtResult rc = service.execute(line);
    printer_.result(name, rc);
    last_ = {true, where, name, rc, "", false, {}};
    if (const CommandRecord* made = service.record(record)) {
        const CommandRecord& done = *made;
        if (ZtFailed(rc) && !done.reason.empty()) {
            printer_.line("  because " + done.reason);
            last_.reason = done.reason;
        }
        // The values are kept so that a following host.expect.values can compare them.
        if (done.kind == CommandRecord::Kind::Query) {
            last_.query = true;
            last_.values = done.values;
            for (const Value& value : done.values)
                printer_.queryValue(value);
        }
    }
}

bool ScriptRunner::readExpectation(const std::string& where, const std::string& name, const zt::ParsedCommand& command,
                                   Arguments& args)
{
    std::string error;
    if (args.read(command, {}, error))
        return true;
    printer_.result(name, ZTRC_INVALIDARG);
    failed(where, error);
    return false;
}

void ScriptRunner::expectResult(const std::string& where, const std::string& name, const zt::ParsedCommand& command)
{
    // Clearing last_ at once means a second expectation in a row fails with "must follow".
    const LastCommand last = last_;
    last_ = {};
    const std::string usage = "usage: host.expect.result ok|fail|CODE";
    // None of the values it takes holds a ':', braced or not: a word NAME:VALUE is refused with
    // what it takes, not with the hint to brace it.
    for (const zt::ParsedArgument& arg : command.args) {
        if (!arg.name.empty() && !arg.query) {
            printer_.result(name, ZTRC_INVALIDARG);
            failed(where, usage + " (it takes no argument named " + arg.name + ", only ok, fail or a result code)");
            return;
        }
    }
    Arguments args;
    if (!readExpectation(where, name, command, args))
        return;
    // With no argument or more than one, want is empty and is refused as not ok, fail or a code.
    const std::string want = args.count() == 1 ? args.at(0) : "";
    unsigned code = 0;
    const bool byCode = Arguments::toCode(want, code);
    if (want != "ok" && want != "fail" && !byCode) {
        printer_.result(name, ZTRC_INVALIDARG);
        failed(where, usage + " (ok, fail or a result code such as 0x80000000 or 0)");
        return;
    }
    if (!last.valid) {
        printer_.result(name, ZTRC_INVALIDARG);
        failed(where, "host.expect.result must follow a command or host command");
        return;
    }
    // For a previous result of ZT_FALSE (1), "ok" holds and "fail" does not.
    const bool holds = want == "ok" ? ZtSucceeded(last.result)
                     : want == "fail" ? ZtFailed(last.result)
                                      : last.result == code;
    printer_.result(name, holds ? ZT_OK : ZTRC_FAILED);
    if (!holds)
        failed(where, last.name + " answered " + Printer::codeText(last.result) + ", expected " + want);
}

void ScriptRunner::expectValues(const std::string& where, const std::string& name, const zt::ParsedCommand& command)
{
    const LastCommand last = last_;
    last_ = {};
    Arguments args;
    if (!readExpectation(where, name, command, args))
        return;
    const std::vector<std::string>& want = args.positional();
    if (!last.valid || !last.query) {
        printer_.result(name, ZTRC_INVALIDARG);
        failed(where, "host.expect.values must follow a query");
        return;
    }
    std::vector<std::string> have;
    for (const Value& value : last.values)
        have.push_back(value.text());
    // A failed query fails the expectation even when its values match; with no arguments, it
    // expects no values at all.
    const bool holds = ZtSucceeded(last.result) && have == want;
    printer_.result(name, holds ? ZT_OK : ZTRC_FAILED);
    if (!holds) {
        std::string got;
        for (const Value& value : last.values)
            got += " " + Printer::valueText(value);
        failed(where, last.name + " answered" + (got.empty() ? " nothing" : got) + " with "
                          + Printer::codeText(last.result));
    }
}

void ScriptRunner::settleLast()
{
    // Only a failure is reported; a successful previous line is just dropped.
    if (last_.valid && ZtFailed(last_.result)) {
        failed(last_.where, last_.name + " failed with " + Printer::codeText(last_.result)
                                + (last_.reason.empty() ? "" : ": " + last_.reason));
    }
    last_ = {};
}

void ScriptRunner::finish()
{
    settleLast();
}

void ScriptRunner::failed(const std::string& where, const std::string& reason)
{
    ++failures_;
    printer_.fail(where, reason);
}

} // namespace zolt::headless
