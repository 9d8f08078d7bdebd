#include "zolt/core/LogService.h"

namespace zolt {

void LogService::addSubsystem(const std::string& name)
{
    std::lock_guard<std::mutex> lock(mutex_);
    subsystems_[name];
}

bool LogService::hasSubsystem(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return subsystems_.count(name) != 0;
}

ZtResult LogService::add(const std::string& subsystem, LogEntry entry)
{
    std::function<void(const std::string&, const LogEntry&)> observer;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = subsystems_.find(subsystem);
        if (it == subsystems_.end())
            return ZTRC_NOTFOUND;
        it->second.push_back(entry);
        observer = observer_;
    }
    if (observer)
        observer(subsystem, entry);
    return ZT_OK;
}

std::vector<LogEntry> LogService::entries(const std::string& subsystem) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = subsystems_.find(subsystem);
    return it == subsystems_.end() ? std::vector<LogEntry>() : it->second;
}

void LogService::clear(const std::string& subsystem)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = subsystems_.find(subsystem);
    if (it != subsystems_.end())
        it->second.clear();
}

void LogService::setObserver(std::function<void(const std::string&, const LogEntry&)> observer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    observer_ = std::move(observer);
}

} // namespace zolt
