// host.form and host.popup: what an object's UI value hints give.

#include "HostCall.h"

#include "zolt/CommandText.h"
#include "zolt/core/Host.h"
#include "zolt/server/ServerCommand.h"
#include "zolt/server/UIValueHints.h"
#include "zolt/server/UIValueView.h"

namespace zolt::headless {

namespace {

// The entries of a popup, the items of an item choice menu, and the form lines, one
// line each under a heading.
void printView(HostCall& call, const std::string& heading, const zt::UIValueView& view)
{
    const unsigned flags = view.flags();
    call.printer.line(heading + " flags:" + Printer::hex(flags));
    if (flags & ZT_UIVALUE_POPUP) {
        const unsigned count = view.count();
        for (unsigned i = 0; i < count; ++i) {
            call.printer.line("  " + std::to_string(i) + " " + zt::Quote(view.userName(i)) + " internal:"
                + zt::Quote(view.internalName(i)) + " tip:" + zt::Quote(view.toolTip(i)));
        }
    }
    if (flags & ZT_UIVALUE_ITEMTEST) {
        if (flags & ZT_UIVALUE_ITEMNONE)
            call.printer.line("  item (none)");
        if (Scene* scene = call.host.currentScene()) {
            for (Item* item : view.items(*scene))
                call.printer.line("  item " + item->identity());
        }
    }
    // Each control prints as the command it runs; a group's marks go on lines of their own.
    for (const std::string& line : view.formCommands()) {
        char mark = 0;
        const std::string command = FormLineCommand(line, &mark);
        if (mark == '{')
            call.printer.line("  group {");
        call.printer.line("  form " + command);
        if (mark == '}')
            call.printer.line("  group }");
    }
}

} // namespace

std::string FormLineCommand(const std::string& line, char* mark)
{
    const bool marked = line.size() > 2 && (line[0] == '{' || line[0] == '}') && line[1] == ' ';
    if (mark)
        *mark = marked ? line[0] : 0;
    return marked ? line.substr(2) : line;
}

// host.form ITEM: the form command list of the item's instance, one "  form COMMAND" a
// line (a group of controls in one row between "  group {" and "  group }"); "form ITEM:
// no form" when the instance gives none.
ZtResult Form(HostCall& call)
{
    if (call.args.count() != 1)
        return call.fail(ZTRC_INVALIDARG, "usage: host.form ITEM");
    Item* item = call.item(call.args.at(0));
    if (!item)
        return ZTRC_NOTFOUND;
    zt::UIValueView view{Ref<RefObject>(item)};
    if (!view.test()) {
        call.printer.line("form " + item->identity() + ": no form");
        return ZT_OK;
    }
    printView(call, "form " + item->identity(), view);
    return ZT_OK;
}

// host.popup COMMAND ARGUMENT: the popup of a command's argument (by name or index).
// COMMAND is a command text, braced or quoted when it carries arguments, so that
// popups that depend on them see them. "popup ...: no popup" when there is none.
ZtResult Popup(HostCall& call)
{
    if (call.args.count() != 2)
        return call.fail(ZTRC_INVALIDARG, "usage: host.popup COMMAND ARGUMENT");
    Ref<Command> command;
    ZtResult rc = call.host.commandService().newCommand(call.args.at(0), command);
    if (ZtFailed(rc))
        return call.fail(rc, "the command cannot be made: " + call.args.at(0));
    int index = command->argumentIndex(call.args.at(1));
    if (index < 0 && !Arguments::toInt(call.args.at(1), index))
        index = -1;
    if (index < 0 || index >= command->argumentCount())
        return call.fail(ZTRC_NOTFOUND, command->name() + " has no argument " + call.args.at(1));
    const std::string heading = "popup " + command->name() + " " + command->argument(index)->name;
    Ref<zt::ServerCommand> server = refCast<zt::ServerCommand>(command);
    zt::UIValueView view = server ? server->popup(static_cast<unsigned>(index)) : zt::UIValueView();
    if (!view.test()) {
        call.printer.line(heading + ": no popup");
        return ZT_OK;
    }
    printView(call, heading, view);
    return ZT_OK;
}

} // namespace zolt::headless
