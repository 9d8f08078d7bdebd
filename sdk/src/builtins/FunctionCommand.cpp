/*
 * Wraps a plain execute function and an optional query function as a Command, so a builtin needs
 * no class of its own. addFunctionCommand stores the argument list and both functions in a
 * registry factory, and each call of that factory builds a new FunctionCommand with its own
 * argument slots.
 */
#include "BuiltinCommands.h"

#include "zolt/core/Host.h"

namespace zolt::Details {

FunctionCommand::FunctionCommand(const std::vector<std::pair<std::string, std::string>>& args, Exec exec,
    Query query)
    : exec_(std::move(exec)), query_(std::move(query))
{
    for (const auto& [name, type] : args)
        addArgument(name, type);
}

void FunctionCommand::execute(unsigned flags)
{
    (void)flags;
    // A missing execute function sets not implemented; otherwise the function's result becomes the
    // message code that CommandService reads back.
    message().setCode(exec_ ? exec_(*this) : ZTRC_NOTIMPL);
}

ZtResult FunctionCommand::query(unsigned index, ValueArray& values)
{
    return query_ ? query_(*this, index, values) : ZTRC_NOTIMPL;
}

void addFunctionCommand(Host& host, const std::string& name,
    std::vector<std::pair<std::string, std::string>> args, FunctionCommand::Exec exec,
    FunctionCommand::Query query)
{
    host.commands().add(name, [args = std::move(args), exec = std::move(exec), query = std::move(query)]() {
        return Ref<Command>(new FunctionCommand(args, exec, query));
    });
}

} // namespace zolt::Details
