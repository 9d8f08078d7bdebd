/*
 * Keeps a bounded list of log entries per named subsystem, all under one mutex. When a list grows
 * past the limit, its oldest entries are dropped and counted in forgotten, so callers can number
 * entries across drops. An observer, if one is set, is called for each added entry after the lock
 * is released.
 */
#include "zolt/core/LogService.h"

namespace zolt {

void LogService::addSubsystem(const std::string& name)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // operator[] creates an empty subsystem only when it is missing. Adding a name twice keeps its
    // entries.
    subsystems_[name];
}

bool LogService::hasSubsystem(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return subsystems_.count(name) != 0;
}

ZtResult LogService::add(const std::string& subsystem, LogEntry entry)
{
    // The observer is copied under the lock and called after the lock is released, so an observer
    // may call back into this service without blocking on the non-recursive mutex.
    std::function<void(const std::string&, const LogEntry&)> observer;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = subsystems_.find(subsystem);
        // Entries for a subsystem that was never added are refused and not kept.
        if (it == subsystems_.end())
            return ZTRC_NOTFOUND;
        Subsystem& kept = it->second;
        kept.kept.push_back(entry);
        while (kept.kept.size() > limit_) {
            kept.kept.pop_front();
            // forgotten counts every entry dropped from the front, so kept[i] is the entry
            // numbered forgotten + i among all entries that were added.
            ++kept.forgotten;
        }
        observer = observer_;
    }
    if (observer)
        observer(subsystem, entry);
    return ZT_OK;
}

std::vector<LogEntry> LogService::entries(const std::string& subsystem, std::size_t* first) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = subsystems_.find(subsystem);
    // For example, with a limit of 100 and 130 entries added, first is 30 and the result holds
    // entries 30 to 129. An unknown subsystem gives 0 and an empty list.
    if (first)
        *first = it == subsystems_.end() ? 0 : it->second.forgotten;
    if (it == subsystems_.end())
        return {};
    return std::vector<LogEntry>(it->second.kept.begin(), it->second.kept.end());
}

void LogService::clear(const std::string& subsystem)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = subsystems_.find(subsystem);
    if (it != subsystems_.end()) {
        // Cleared entries count as forgotten, so the numbering continues across a clear.
        it->second.forgotten += it->second.kept.size();
        it->second.kept.clear();
    }
}

void LogService::setLimit(std::size_t limit)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A limit of 0 becomes 1, so every subsystem keeps at least its latest entry.
    limit_ = limit > 0 ? limit : 1;
    for (auto& [name, kept] : subsystems_) {
        while (kept.kept.size() > limit_) {
            kept.kept.pop_front();
            ++kept.forgotten;
        }
    }
}

void LogService::setObserver(std::function<void(const std::string&, const LogEntry&)> observer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    observer_ = std::move(observer);
}

} // namespace zolt
