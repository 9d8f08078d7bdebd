#pragma once
// The script-only commands of the headless host, all named "host.*". They work on the
// host directly and are not in the host's command registry, so neither the plug-in
// nor a form can run them.

#include <string>

#include "HostCall.h"
#include "Printer.h"
#include "zolt/CommandText.h"
#include "zolt/ZtResult.h"

namespace zolt {
class Host;
}

namespace zolt::headless {

class HostCommands {
public:
    HostCommands(Host& host, Printer& printer) : host_(host), printer_(printer) {}

    // Whether a command name is a host command's ("host." prefix).
    static bool isHostCommand(const std::string& name);

    // Runs a host command, then settles the host's evaluation: ZT_OK, or a failure
    // code with the reason (ZTRC_NOTFOUND for an unknown host command).
    ZtResult run(const zt::ParsedCommand& command, std::string& reason);

private:
    Host& host_;
    Printer& printer_;
    ScriptState state_;
};

} // namespace zolt::headless
