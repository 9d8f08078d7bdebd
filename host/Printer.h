#pragma once
// Everything the headless host prints, one event a line, as it happens:
//
//   > TEXT                           a script line about to run
//   result NAME 0xXXXXXXXX           a command's result code; a failure code the host
//                                    knows is followed by its name: "0x80000003 (invalid argument)"
//     = VALUE                        each value a query answered
//     because REASON                 why a command failed, where that is known
//   message TABLE:ID code:0x.. N:ARG.. text:TEXT    the message a command left
//   dialog KIND ... answer:A result:0x..            a dialog or message dialog shown
//   log SUBSYSTEM 0xTYPE TEXT        a log entry; its sub-entries follow as
//     sub 0xTYPE TEXT
//   FAIL FILE:LINE: REASON           a line that failed unexpectedly
// Texts are written as command arguments (zt::Quote) so that blanks and quotes stay
// readable; a line break inside any text is written as \n (\r as \r), so every event
// stays on its own lines. Lines from other threads (log entries) are never interleaved.

#include <iosfwd>
#include <mutex>
#include <string>
#include <vector>

#include "zolt/ZtResult.h"
#include "zolt/core/DialogService.h"
#include "zolt/core/LogService.h"
#include "zolt/core/Value.h"

namespace zolt::headless {

class Printer {
public:
    explicit Printer(std::ostream& out) : out_(out) {}

    // One line as it stands.
    void line(const std::string& text);
    void result(const std::string& name, ZtResult rc);
    void queryValue(const Value& value);
    void dialog(const DialogRecord& record);
    void log(const std::string& subsystem, const LogEntry& entry);
    void fail(const std::string& where, const std::string& reason);

    // A result code as 0x followed by eight hex digits.
    static std::string hex(ZtResult rc);
    // The name of one of the host's failure codes ("invalid argument"); empty for others.
    static const char* codeName(ZtResult rc);
    // The code in hex, followed by its name in brackets where it has one.
    static std::string codeText(ZtResult rc);
    // A value as it is printed: numbers as they are, texts quoted, "(none)", "(object)".
    static std::string valueText(const Value& value);
    // The text with its line breaks written as \n and \r.
    static std::string oneLine(const std::string& text);

private:
    void write(const std::string& text);
    // Writes lines together, none interleaved with another thread's.
    void write(const std::vector<std::string>& lines);

    std::ostream& out_;
    std::mutex mutex_;
};

} // namespace zolt::headless
