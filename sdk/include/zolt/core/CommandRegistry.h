#pragma once
// The commands the host knows, by name. The host registers its own commands here;
// the servers layer adds the plug-in's commands the same way, each with a factory
// that makes a fresh command object for every run or query.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "zolt/ZtResult.h"
#include "zolt/core/Command.h"

namespace zolt {

using CommandFactory = std::function<Ref<Command>()>;

class CommandRegistry {
public:
    // Registers a command; ZTRC_FAILED for an empty name, a name already taken or no
    // factory.
    ZtResult add(const std::string& name, CommandFactory factory);
    bool remove(const std::string& name);
    bool has(const std::string& name) const { return factories_.count(name) != 0; }
    // A fresh command object of that name, empty when unknown or the factory made none.
    Ref<Command> create(const std::string& name) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, CommandFactory> factories_;
};

} // namespace zolt
