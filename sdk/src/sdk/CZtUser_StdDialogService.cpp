/*
 * Passes SDK dialog calls to the current host, with test reporting whether a host exists at all.
 * MessageOpen formats the message through the host's message tables before opening it, and turns
 * null title, help and cookie into empty strings.
 */
#include "zolt/sdk/CZtUser_StdDialogService.h"

#include "zolt/core/Host.h"

bool CZtLoc_StdDialogService::test() const
{
    return zolt::Host::current() != nullptr;
}

ZtResult CZtLoc_StdDialogService::MessageOpen(
    const CZtLoc_Message& message, const char* title, const char* help, const char* cookie)
{
    zolt::Host* host = zolt::Host::current();
    if (!host || !message.test())
        return ZTRC_INVALIDARG;
    const zolt::Message& msg = *message.raw();
    return host->dialogs().openMessage(msg, host->messageTables().format(msg), title ? title : "",
        help ? help : "", cookie ? cookie : "");
}

bool CZtUser_StdDialogService::MessageAllocate(CZtUser_Message& message) const
{
    if (!zolt::Host::current())
        return false;
    // Succeeds only while a host is current; the new message is bound through set, whose result is
    // returned.
    return message.set(zolt::makeRef<zolt::Message>().get());
}
