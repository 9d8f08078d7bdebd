// The dialog.* commands, answered from the dialog service's queue.

#include "BuiltinCommands.h"

#include "zolt/core/Host.h"

namespace zolt::Details {

// Each lambda captures the host's DialogService by reference, so every dialog command relies on
// that service still existing when it runs.
void registerDialogCommands(Host& host)
{
    DialogService& dialogs = host.dialogs();
    addFunctionCommand(host, "dialog.setup", {{"style", "string"}}, [&dialogs](FunctionCommand& cmd) {
        // A style the service rejects is reported as an invalid argument; the setters below report
        // a plain failure instead.
        return dialogs.setup(cmd.stringArgument(0, "")) ? ZT_OK : ZTRC_INVALIDARG;
    });
    addFunctionCommand(host, "dialog.title", {{"title", "string"}}, [&dialogs](FunctionCommand& cmd) {
        return dialogs.setTitle(cmd.stringArgument(0, "")) ? ZT_OK : ZTRC_FAILED;
    });
    addFunctionCommand(host, "dialog.fileTypeCustom",
        {{"format", "string"}, {"description", "string"}, {"pattern", "string"}, {"extension", "string"}},
        [&dialogs](FunctionCommand& cmd) {
            // Arguments map by position to format, description, pattern and extension; any not
            // given become empty strings.
            DialogFileType type{cmd.stringArgument(0, ""), cmd.stringArgument(1, ""), cmd.stringArgument(2, ""),
                cmd.stringArgument(3, "")};
            return dialogs.addFileType(std::move(type)) ? ZT_OK : ZTRC_FAILED;
        });
    addFunctionCommand(host, "dialog.msg", {{"message", "string"}}, [&dialogs](FunctionCommand& cmd) {
        return dialogs.setText(cmd.stringArgument(0, "")) ? ZT_OK : ZTRC_FAILED;
    });
    addFunctionCommand(host, "dialog.open", {},
        [&dialogs](FunctionCommand& cmd) { return dialogs.open(cmd.forced()); });
    // dialog.result can only be queried: executing it gives not implemented, while a query at
    // index 0 answers every value of the service's result, in order.
    addFunctionCommand(host, "dialog.result", {{"result", "string"}},
        [](FunctionCommand&) { return ZTRC_NOTIMPL; },
        [&dialogs](FunctionCommand&, unsigned index, ValueArray& values) {
            if (index != 0)
                return ZTRC_INVALIDARG;
            for (const Value& v : dialogs.result())
                values.add(v);
            return ZT_OK;
        });
}

} // namespace zolt::Details
