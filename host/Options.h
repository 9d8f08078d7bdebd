#pragma once
// The command line of the headless host:
//   zolt [--kit DIR] [--config FILE] [--module FILE] SCRIPT...

#include <string>
#include <vector>

namespace zolt::headless {

struct Options {
    std::string kit = ".";   // the folder "kit_ParvexPlugin:" stands for
    std::string config;      // the user-value configuration file, none when empty
    std::string module;      // the module file; empty: parvex.so in the kit, when there
    std::vector<std::string> scripts;
    bool help = false;
    bool version = false;
};

// The usage text.
const char* Usage();

// The version text printed by --version.
const char* Version();

// Reads the arguments after the program name; false with a reason for an unknown
// option, an option without its value, or no script. --help and --version end the reading.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error);

// Checks that the kit folder exists and is a folder: a mistyped --kit would otherwise run
// without the plug-in. False with "DIR: reason" (the system's reason) when it is not.
bool CheckKitFolder(const Options& options, std::string& error);

} // namespace zolt::headless
