// zolt: the headless host. Makes a host, loads the plug-in module and runs command
// scripts, printing what happens (see Printer.h and ScriptRunner.h).

#include <iostream>

#include "HostSetup.h"
#include "Options.h"
#include "Printer.h"
#include "ReadableFile.h"
#include "ScriptRunner.h"
#include "SignalStop.h"
#include "zolt/core/Host.h"
#include "zolt/server/Module.h"

namespace {

using namespace zolt::headless;

// Makes the host, loads the plug-in into `plugin` and runs the scripts; the host is gone
// when this returns, so that the caller can unload the plug-in after it.
int runHost(const Options& options, zt::LoadedModule& plugin)
{
    std::string error;
    Printer printer(std::cout);
    zolt::Host host;
    host.makeCurrent();
    if (!SetUpHost(host, options, printer, &error)) {
        std::cerr << "zolt: " << error << "\n";
        return 2;
    }
    if (!LoadPlugin(host, options, printer, plugin, error)) {
        std::cerr << "zolt: " << error << "\n";
        return 2;
    }

    ScriptRunner runner(host, printer);
    for (const std::string& script : options.scripts) {
        if (!runner.runFile(script, &error)) {
            std::cerr << "zolt: " << script << ": " << error << "\n";
            return 2;
        }
    }
    const ZtResult saved = host.userValues().lastSaveResult();
    if (ZtFailed(saved)) {
        std::cerr << "zolt: " << options.config << ": the user values could not be saved: "
                  << host.userValues().lastSaveReason() << " (" << Printer::codeText(saved) << ")\n";
        return 1;
    }
    if (host.dialogs().pendingAnswers() != 0)
        printer.line("note: " + std::to_string(host.dialogs().pendingAnswers()) + " answers left unused");
    printer.line("done " + std::to_string(runner.lines()) + " lines, " + std::to_string(runner.failures())
        + " failed");
    return runner.failures() == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    std::string error;
    if (!ParseOptions({argv + 1, argv + argc}, options, error)) {
        std::cerr << "zolt: " << error << "\n" << Usage();
        return 2;
    }
    if (options.help) {
        std::cout << Usage();
        return 0;
    }
    if (options.version) {
        std::cout << Version();
        return 0;
    }
    // The kit folder must exist and every script be readable before the first line runs.
    if (!CheckKitFolder(options, error)) {
        std::cerr << "zolt: --kit " << error << "\n";
        return 2;
    }
    for (const std::string& script : options.scripts) {
        if (!CheckReadableFile(script, error)) {
            std::cerr << "zolt: " << script << ": " << error << "\n";
            return 2;
        }
    }

    // From here on SIGINT, SIGTERM and SIGHUP remove the temporary and half-written files
    // before they end zolt. Before the plug-in starts any thread.
    StopOnSignals();
    zt::LoadedModule plugin;
    const int result = runHost(options, plugin);
    // The plug-in goes after the host whose items used it: its render thread is joined
    // and its temporary files are removed.
    zt::UnloadModule(plugin);
    return result;
}
