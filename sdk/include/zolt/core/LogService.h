#pragma once
// The host's event log: named subsystems holding entries, each with sub-entries. Like a
// host's event log it is bounded: each subsystem keeps its newest entries (1000 unless
// set otherwise) and forgets older ones, so a long session does not grow without end.

#include <cstddef>
#include <deque>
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

    // A copy of the entries a subsystem keeps, oldest first (empty for an unknown one).
    // With `first`: the number of the first of them among every entry ever written to
    // the subsystem (counting from 0), so that a reader can tell which it has seen.
    std::vector<LogEntry> entries(const std::string& subsystem, std::size_t* first = nullptr) const;
    void clear(const std::string& subsystem);

    // How many entries each subsystem keeps (at least 1); older ones are forgotten.
    static constexpr std::size_t DefaultLimit = 1000;
    void setLimit(std::size_t limit);

    // Called with every new entry (the headless host prints them).
    void setObserver(std::function<void(const std::string&, const LogEntry&)> observer);

private:
    struct Subsystem {
        std::deque<LogEntry> kept;
        std::size_t forgotten = 0; // entries written before the first one kept
    };

    mutable std::mutex mutex_;
    std::map<std::string, Subsystem> subsystems_;
    std::size_t limit_ = DefaultLimit;
    std::function<void(const std::string&, const LogEntry&)> observer_;
};

} // namespace zolt
