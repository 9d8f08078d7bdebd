#pragma once
// Runs command scripts on a host: one command a line, blank lines and lines starting
// with '#' skipped. "host.*" lines run as host commands (HostCommands); every other line
// runs through the host's command service, and a query's values are printed.
//
// A line that fails (a command's failure code, or an unmet host expectation) fails the
// run, unless the next line accepts it. Two expectations check the line right before
// them, and fail the run when it differs (or when there is no such line):
//   host.expect.result ok|fail|CODE   its result: success, failure, or that code
//   host.expect.values [VALUE...]     the values its query answered, as texts, in order
// So "host.expect.file PATH" followed by "host.expect.result fail" expects no file.

#include <string>
#include <vector>

#include "HostCommands.h"
#include "Printer.h"
#include "zolt/ZtResult.h"
#include "zolt/core/Value.h"

namespace zolt {
class Host;
}

namespace zolt::headless {

class ScriptRunner {
public:
    ScriptRunner(Host& host, Printer& printer) : host_(host), printer_(printer), commands_(host, printer) {}

    // Runs every line of a script file; false, with the reason, when it cannot be read (a
    // missing file or a folder runs nothing).
    bool runFile(const std::string& path, std::string* reason = nullptr);
    // Runs one script line; where names it in failure reports ("file:line").
    void runLine(const std::string& where, const std::string& line);
    // Ends a script: a failure still waiting for its expectation counts.
    void finish();

    int lines() const { return lines_; }
    int failures() const { return failures_; }

private:
    // The line that ran last, until the next line settles it.
    struct LastCommand {
        bool valid = false;
        std::string where;
        std::string name;
        ZtResult result = ZT_OK;
        std::string reason; // why a host command failed
        bool query = false;
        std::vector<Value> values;
    };

    void failed(const std::string& where, const std::string& reason);
    void settleLast();
    // Reads an expectation's arguments as every host command's are (no named argument, no
    // query); false, with the command refused and the reason shown, when they cannot be.
    bool readExpectation(const std::string& where, const std::string& name, const zt::ParsedCommand& command,
                         Arguments& args);
    void expectResult(const std::string& where, const std::string& name, const zt::ParsedCommand& command);
    void expectValues(const std::string& where, const std::string& name, const zt::ParsedCommand& command);
    void runService(const std::string& where, const std::string& name, const std::string& line);

    Host& host_;
    Printer& printer_;
    HostCommands commands_;
    LastCommand last_;
    int lines_ = 0;
    int failures_ = 0;
};

} // namespace zolt::headless
