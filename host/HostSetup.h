#pragma once
// Prepares a host as the headless host runs it: the kit alias, the configuration file,
// the log subsystem, printing of log entries and dialogs, and the plug-in module.

#include <string>

#include "Options.h"
#include "Printer.h"
#include "zolt/server/Module.h"

namespace zolt {
class Host;
}

namespace zolt::headless {

// The alias of the kit folder, the plug-in's log subsystem and the module file that
// the kit holds by default.
constexpr const char* KitAlias = "kit_ParvexPlugin:";
constexpr const char* LogSubsystem = "vdl-pvx";
constexpr const char* DefaultModule = "parvex.so";

// Sets the kit alias to the kit folder (made absolute), reads and keeps the
// configuration file when one is given, adds the log subsystem and the texts of the
// plug-in's message table (PluginMessages.h), and prints every log
// entry and every dialog or message shown, as they happen. The printer must outlive
// the host. Lines of the configuration file that cannot be used are printed (and kept
// in the file). False, with "FILE: reason" in error, when the configuration file is
// missing, a folder or unreadable.
bool SetUpHost(Host& host, const Options& options, Printer& printer, std::string* error = nullptr);

// Loads the module named in the options, else the kit's parvex.so when there is one,
// and installs its servers into the host; `loaded` holds it for zt::UnloadModule once
// the host is gone (it stays empty when there is no module). False (with the reason)
// only when a module was named or found and could not be loaded.
bool LoadPlugin(Host& host, const Options& options, Printer& printer, zt::LoadedModule& loaded, std::string& error);

} // namespace zolt::headless
