// user.defNew and user.value.

#include "BuiltinCommands.h"

#include "zolt/core/Host.h"

namespace zolt::Details {

namespace {

// user.defNew name:N type:T life:L defines a user value; an existing one is left alone
// and the command fails.
ZtResult defNew(Host& host, FunctionCommand& cmd)
{
    return host.userValues().define(
        cmd.stringArgument(0, ""), cmd.stringArgument(1, ""), cmd.stringArgument(2, "temporary"));
}

// user.value name:N value:V sets a defined user value from its text.
ZtResult setValue(Host& host, FunctionCommand& cmd)
{
    if (!cmd.isSet(0) || !cmd.isSet(1))
        return ZTRC_INVALIDARG;
    return host.userValues().setText(cmd.stringArgument(0, ""), cmd.stringArgument(1, ""));
}

// user.value name:N value:? answers the value in its type.
ZtResult queryValue(Host& host, FunctionCommand& cmd, unsigned index, ValueArray& values)
{
    if (index != 1)
        return ZTRC_INVALIDARG;
    const UserValueDef* def = host.userValues().find(cmd.stringArgument(0, ""));
    if (!def)
        return ZTRC_NOTFOUND;
    values.add(def->value);
    return ZT_OK;
}

} // namespace

void registerUserValueCommands(Host& host)
{
    addFunctionCommand(host, "user.defNew", {{"name", "string"}, {"type", "string"}, {"life", "string"}},
        [&host](FunctionCommand& cmd) { return defNew(host, cmd); });
    addFunctionCommand(host, "user.value", {{"name", "string"}, {"value", "string"}},
        [&host](FunctionCommand& cmd) { return setValue(host, cmd); },
        [&host](FunctionCommand& cmd, unsigned index, ValueArray& values) {
            return queryValue(host, cmd, index, values);
        });
}

} // namespace zolt::Details
