#pragma once
// The host's own commands, registered when a host is made.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "zolt/core/Command.h"

namespace zolt {

class Host;

namespace Details {

// A built-in command: declared arguments and two functions for execute and query.
// The execute function's result becomes the message code.
class FunctionCommand : public Command {
public:
    using Exec = std::function<ZtResult(FunctionCommand&)>;
    using Query = std::function<ZtResult(FunctionCommand&, unsigned, ValueArray&)>;

    FunctionCommand(const std::vector<std::pair<std::string, std::string>>& args, Exec exec, Query query);
    void execute(unsigned flags) override;
    ZtResult query(unsigned index, ValueArray& values) override;

private:
    Exec exec_;
    Query query_;
};

// Registers a built-in command under a name.
void addFunctionCommand(Host& host, const std::string& name,
    std::vector<std::pair<std::string, std::string>> args, FunctionCommand::Exec exec,
    FunctionCommand::Query query = {});

void registerChannelCommands(Host& host);
void registerItemCommands(Host& host);
void registerUserValueCommands(Host& host);
void registerDialogCommands(Host& host);

inline void registerBuiltinCommands(Host& host)
{
    registerChannelCommands(host);
    registerItemCommands(host);
    registerUserValueCommands(host);
    registerDialogCommands(host);
}

} // namespace Details
} // namespace zolt
