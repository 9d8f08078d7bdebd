/*
 * Maps command names to factories; create calls the factory to build a new Command each time and
 * stamps it with the name it was created under.
 */
#include "zolt/core/CommandRegistry.h"

namespace zolt {

ZtResult CommandRegistry::add(const std::string& name, CommandFactory factory)
{
    // An empty name, an empty factory or a name already taken is refused, so an existing factory
    // is never replaced.
    if (name.empty() || !factory || has(name))
        return ZTRC_FAILED;
    factories_.emplace(name, std::move(factory));
    return ZT_OK;
}

bool CommandRegistry::remove(const std::string& name)
{
    return factories_.erase(name) != 0;
}

Ref<Command> CommandRegistry::create(const std::string& name) const
{
    auto it = factories_.find(name);
    if (it == factories_.end())
        return {};
    // A factory that returns null makes create return null as well.
    Ref<Command> cmd = it->second();
    if (cmd)
        cmd->name_ = name;
    return cmd;
}

std::vector<std::string> CommandRegistry::names() const
{
    std::vector<std::string> out;
    for (const auto& [name, factory] : factories_) {
        (void)factory;
        out.push_back(name);
    }
    return out;
}

} // namespace zolt
