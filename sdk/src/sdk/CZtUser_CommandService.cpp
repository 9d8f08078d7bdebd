/*
 * Routes command requests to the command service of the current host, which is looked up again on
 * every call. Each call fails when no host is current. Created commands are wrapped in
 * CZtUser_Command. BlockBegin and BlockEnd are forwarded as separate calls, and nothing here
 * tracks whether they come in pairs.
 */
#include "zolt/sdk/CZtUser_CommandService.h"

#include "zolt/core/Host.h"

bool CZtUser_Command::set(zolt::Command* command)
{
    command_ = zolt::Ref<zolt::Command>(command);
    return command != nullptr;
}

bool CZtLoc_CommandService::test() const
{
    return zolt::Host::current() != nullptr;
}

ZtResult CZtLoc_CommandService::ExecuteArgString(unsigned flags, unsigned tag, const char* text)
{
    (void)tag;
    zolt::Host* host = zolt::Host::current();
    if (!host || !text)
        return ZTRC_INVALIDARG;
    // The tag argument is ignored; only the text and flags reach the host.
    return host->commandService().execute(text, flags);
}

ZtResult CZtLoc_CommandService::BlockBegin(const char* name, unsigned flags)
{
    zolt::Host* host = zolt::Host::current();
    if (!host || !name)
        return ZTRC_INVALIDARG;
    return host->commandService().blockBegin(name, flags);
}

ZtResult CZtLoc_CommandService::BlockEnd()
{
    zolt::Host* host = zolt::Host::current();
    // BlockEnd takes no arguments, so a missing host is reported as a general failure.
    if (!host)
        return ZTRC_FAILED;
    return host->commandService().blockEnd();
}

ZtResult CZtLoc_CommandService::NewCommand(CZtUser_Command& command, const char* text)
{
    zolt::Host* host = zolt::Host::current();
    if (!host || !text)
        return ZTRC_INVALIDARG;
    zolt::Ref<zolt::Command> made;
    ZtResult rc = host->commandService().newCommand(text, made);
    if (ZtFailed(rc))
        return rc;
    // The return of set is ignored. On success the wrapper holds the new command.
    command.set(made.get());
    return ZT_OK;
}

ZtResult CZtLoc_CommandService::QueryIndex(CZtUser_Command& command, unsigned index, CZtUser_ValueArray& values)
{
    zolt::Host* host = zolt::Host::current();
    if (!host || !command.test())
        return ZTRC_INVALIDARG;
    // An unset values array is created first, so the query always has a target to fill.
    if (!values.test())
        values.New();
    return host->commandService().query(*command.raw(), index, *values.raw());
}
