// host.form.run: one line of an item's form, run as the properties panel runs it.

#include "HostCall.h"

#include "zolt/CommandText.h"
#include "zolt/core/Host.h"
#include "zolt/server/UIValueView.h"

namespace zolt::headless {

namespace {

// The command text of a parsed line with its queried argument given a value.
std::string withValue(const zt::ParsedCommand& parsed, const std::string& value)
{
    std::string text = std::string(parsed.quiet ? "!" : "") + (parsed.force ? "+" : "") + parsed.name;
    for (const zt::ParsedArgument& arg : parsed.args) {
        text += " ";
        if (!arg.name.empty())
            text += arg.name + ":";
        text += zt::Quote(arg.query ? value : arg.value);
    }
    return text;
}

} // namespace

// host.form.run ITEM INDEX [VALUE]: takes line INDEX of the item's form command list
// (asked for anew, as the panel does) and runs it as the panel would: a line with a
// query shows the values its query answers ("  = VALUE"), or, with VALUE, runs the
// command with that value in place of the '?'; a line without one runs as a button.
// The result is the command's.
ZtResult FormRun(HostCall& call)
{
    int index = -1;
    if (call.args.count() < 2 || call.args.count() > 3 || !Arguments::toInt(call.args.at(1), index))
        return call.fail(ZTRC_INVALIDARG, "usage: host.form.run ITEM INDEX [VALUE]");
    Item* item = call.item(call.args.at(0));
    if (!item)
        return ZTRC_NOTFOUND;
    zt::UIValueView view{Ref<RefObject>(item)};
    const std::vector<std::string> lines = view.test() ? view.formCommands() : std::vector<std::string>();
    if (index < 0 || index >= static_cast<int>(lines.size()))
        return call.fail(ZTRC_NOTFOUND, "the form of " + call.args.at(0) + " has no line " + call.args.at(1));
    const std::string line = FormLineCommand(lines[static_cast<size_t>(index)]);
    zt::ParsedCommand parsed;
    std::string error;
    if (!zt::ParseCommand(line, parsed, &error))
        return call.fail(ZTRC_INVALIDARG, "the form line does not parse: " + error);
    bool queries = false;
    for (const zt::ParsedArgument& arg : parsed.args)
        queries = queries || arg.query;
    CommandService& service = call.host.commandService();
    if (queries && call.args.count() == 3) {
        const std::string text = withValue(parsed, call.args.at(2));
        call.printer.line("form run " + text);
        ZtResult rc = service.execute(text);
        if (ZtFailed(rc))
            call.reason = "the command failed";
        return rc;
    }
    call.printer.line("form run " + line);
    const size_t record = service.recorded();
    ZtResult rc = service.execute(line);
    if (queries && service.record(record)) {
        for (const Value& value : service.record(record)->values)
            call.printer.queryValue(value);
    }
    if (ZtFailed(rc))
        call.reason = queries ? "the query failed" : "the command failed";
    return rc;
}

} // namespace zolt::headless
