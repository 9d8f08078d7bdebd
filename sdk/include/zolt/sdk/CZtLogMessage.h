#pragma once
// Base of a log-message source writing to one host log subsystem.

#include <string>

#include "zolt/ZtResult.h"

class CZtLogMessage {
public:
    explicit CZtLogMessage(const char* subsystem);
    virtual ~CZtLogMessage() = default;

    // What a source tells about itself; none by default.
    virtual const char* GetFormat() { return nullptr; }
    virtual const char* GetVersion() { return nullptr; }
    virtual const char* GetCopyright() { return nullptr; }

    // Writes one entry of a type (1 information, 0x80000007 error, ...) whose text is
    // the title, followed by ": " and the description when that is not empty; the
    // sub-text, when not empty, becomes its one sub-entry, of type 1. ZTRC_NOTFOUND,
    // and nothing written, when the host has no subsystem of that name.
    ZtResult Message(unsigned type, const char* title, const char* description, const char* subText);

    const std::string& Subsystem() const { return subsystem_; }

private:
    std::string subsystem_;
};
