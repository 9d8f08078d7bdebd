#pragma once
// The host's event log: named subsystems holding entries, each with sub-entries.

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "zolt/ZtResult.h"

namespace zolt {

struct LogEntry {
    unsigned type = 0; // 1 information, 0x80000007 error, or any code the writer chose
    std::string text;
    std::vector<LogEntry> subEntries;
};

class LogService {
public:
    // Adds a subsystem (an existing one is kept with its entries).
    void addSubsystem(const std::string& name);
    bool hasSubsystem(const std::string& name) const;

    // Appends an entry to a subsystem; ZTRC_NOTFOUND (nothing written) when the
    // host has no subsystem of that name.
    ZtResult add(const std::string& subsystem, LogEntry entry);

    // A copy of the entries of a subsystem, oldest first (empty for an unknown one).
    std::vector<LogEntry> entries(const std::string& subsystem) const;
    void clear(const std::string& subsystem);

    // Called with every new entry (the headless host prints them).
    void setObserver(std::function<void(const std::string&, const LogEntry&)> observer);

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<LogEntry>> subsystems_;
    std::function<void(const std::string&, const LogEntry&)> observer_;
};

} // namespace zolt
