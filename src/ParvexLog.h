#pragma once
// The plug-in's entries in the host event log (subsystem "vdl-pvx"), and trace output.

#include <string>

#include "zolt/sdk/CZtLogMessage.h"

// A log-message source made on the stack for one report. Each entry's text is "parvex",
// then ": " and the reporting function when one is given; its one sub-entry (type 1)
// carries the message. Nothing is written when the host has no "vdl-pvx" subsystem.
class ParvexLog : public CZtLogMessage {
public:
    ParvexLog();
    ~ParvexLog() override = default;

    const char* GetFormat() override;
    const char* GetVersion() override;

    // An error entry (type 0x80000007): message, then the name of the reporting function.
    void Error(const std::string& message, const std::string& source);
    // An information entry (type 1), with the same arguments.
    void Info(const std::string& message, const std::string& source);
};

// Trace output: takes a level, a printf-style format and its values, and writes nothing.
inline void VERBOSE(int /*level*/, const char* /*format*/, ...) __attribute__((format(printf, 2, 3)));
inline void VERBOSE(int, const char*, ...)
{
}
