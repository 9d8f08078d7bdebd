/*
 * Prepares a host for a headless run and loads the plug-in module. SetUpHost points the kit alias
 * at the absolute kit folder, reads the configuration file when one is given, and registers the
 * log subsystem and the plug-in's messages. It then installs observers that print log entries and
 * dialogs through the captured printer. LoadPlugin loads the named module, or the kit's default
 * one, and reports its servers.
 */
#include "HostSetup.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "PluginMessages.h"
#include "ReadableFile.h"
#include "zolt/CommandText.h"
#include "zolt/core/Host.h"
#include "zolt/server/Module.h"

namespace zolt::headless {

namespace {

std::string absolute(const std::string& path)
{
    // When realpath fails (for example, on a missing path), the path is kept as given, so later
    // messages show the text the user wrote.
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

bool isFile(const std::string& path)
{
    struct stat st {};
    // stat follows links; a folder or a missing path gives false.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

bool SetUpHost(Host& host, const Options& options, Printer& printer, std::string* error)
{
    const std::string kit = absolute(options.kit);
    host.aliases().set(KitAlias, kit);
    printer.line("kit " + zt::Quote(kit));
    if (!options.config.empty()) {
        std::string reason;
        std::vector<ConfigProblem> problems;
        // When the file is unreadable, CheckReadableFile leaves its reason; otherwise a failed
        // read takes the first problem, or the result code when there are none.
        if (CheckReadableFile(options.config, reason)) {
            const ZtResult rc = host.userValues().setConfigFile(options.config, &problems);
            if (ZtFailed(rc))
                reason = problems.empty() ? "cannot be read (" + Printer::codeText(rc) + ")" : problems.front().reason;
        }
        if (!reason.empty()) {
            if (error)
                *error = options.config + ": " + reason;
            return false;
        }
        printer.line("config " + zt::Quote(options.config));
        // These are the lines skipped during a successful read; the read still counts as
        // successful.
        for (const ConfigProblem& problem : problems)
            printer.line("config " + options.config + ":" + std::to_string(problem.line)
                + ": skipped (kept in the file): " + problem.reason);
    }
    host.log().addSubsystem(LogSubsystem);
    DefinePluginMessages(host.messageTables());
    host.log().setObserver([&printer](const std::string& subsystem, const LogEntry& entry) {
        printer.log(subsystem, entry);
    });
    host.dialogs().setObserver([&printer](const DialogRecord& record) { printer.dialog(record); });
    return true;
}

bool LoadPlugin(Host& host, const Options& options, Printer& printer, zt::LoadedModule& loaded, std::string& error)
{
    std::string path = options.module;
    if (path.empty()) {
        path = options.kit + "/" + DefaultModule;
        // A missing default module is not an error: this returns true, and loaded stays empty.
        if (!isFile(path)) {
            printer.line("module none (no " + zt::Quote(path) + ")");
            return true;
        }
    }
    std::string why;
    ZtResult rc = zt::LoadModule(host, absolute(path), &loaded, &why);
    // Failure is judged by whether a module was loaded, not by rc; a failing rc with a module
    // loaded is only printed below.
    if (!loaded.module) {
        error = path + ": cannot be loaded as a module" + (why.empty() ? "" : ": " + why) + " (result " +
                Printer::codeText(rc) + ")";
        return false;
    }
    std::string servers;
    for (const std::string& name : loaded.module->serverNames())
        servers += " " + name;
    printer.line("module " + zt::Quote(loaded.path) + " servers:" + servers);
    if (ZtFailed(rc))
        printer.line("module installed with " + Printer::codeText(rc));
    return true;
}

} // namespace zolt::headless
