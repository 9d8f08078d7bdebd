/*
 * Turns the host's command-line arguments into an Options value and checks that the chosen kit
 * folder exists as a folder. ParseOptions fills the fields and reports the first problem as text.
 * CheckKitFolder then runs on the filled Options. Usage and Version give the texts printed for
 * --help and --version.
 */
#include "Options.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace zolt::headless {

const char* Usage()
{
    return "usage: zolt [--kit DIR] [--config FILE] [--module FILE] SCRIPT...\n"
           "       zolt --help | --version\n"
           "  --kit DIR      folder of the plug-in kit, the path of \"kit_ParvexPlugin:\" (default: .)\n"
           "  --config FILE  configuration file of the user values\n"
           "  --module FILE  plug-in module to load (default: parvex.so in the kit, when it exists)\n"
           "Runs every line of each script as a host command.\n"
           "Exit codes: 0 every line ran as expected, 1 a line failed, 2 wrong usage, a kit folder that\n"
           "does not exist, a script or configuration file that cannot be read, or a module that\n"
           "cannot be loaded. Stopped by SIGINT, SIGTERM or SIGHUP it removes its temporary files and\n"
           "ends by that signal (a shell sees 130, 143 or 129).\n";
}

const char* Version()
{
    return "zolt 1.0\n";
}

bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Points at the field the option sets, so all three value-taking options share one check;
        // a repeated option keeps its last value.
        std::string* target = nullptr;
        if (arg == "--kit")
            target = &out.kit;
        else if (arg == "--config")
            target = &out.config;
        else if (arg == "--module")
            target = &out.module;
        if (target) {
            // The value must be present and non-empty: ["--kit"] fails with "--kit needs a value",
            // while ["--kit", "--config"] takes "--config" as the folder.
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = arg + " needs a value";
                return false;
            }
            *target = args[++i];
        } else if (arg == "--help" || arg == "-h") {
            // Returns at once, so later arguments are not read and no script is required:
            // ["--help"] alone succeeds.
            out.help = true;
            return true;
        } else if (arg == "--version") {
            out.version = true;
            return true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option " + arg;
            return false;
        } else {
            out.scripts.push_back(arg);
        }
    }
    if (out.scripts.empty()) {
        error = "no script given";
        return false;
    }
    return true;
}

bool CheckKitFolder(const Options& options, std::string& error)
{
    struct stat status {};
    // stat follows a symbolic link, so a link that points at a folder passes.
    if (::stat(options.kit.c_str(), &status) != 0) {
        error = options.kit + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        // A path that exists but is no folder reports the system's not-a-directory text.
        error = options.kit + ": " + std::strerror(ENOTDIR);
        return false;
    }
    return true;
}

} // namespace zolt::headless
