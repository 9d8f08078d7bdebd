/*
 * Builds cmd_ calls on simpler basic_ hooks that work with strings and wrapped messages. By
 * default a command is enabled, has no button name and no notifiers, and owns one message that
 * cmd_Message hands out.
 */
#include "zolt/server/CZtBasicCommand.h"

CZtBasicCommand::CZtBasicCommand() : message_(new zolt::Message())
{
}

CZtBasicCommand::~CZtBasicCommand() = default;

bool CZtBasicCommand::basic_Notifier(int index, std::string& name, std::string& args)
{
    (void)index;
    (void)name;
    (void)args;
    return false;
}

bool CZtBasicCommand::basic_Enable(CZtUser_Message& msg)
{
    (void)msg;
    return true;
}

bool CZtBasicCommand::basic_ButtonName(std::string& name)
{
    (void)name;
    return false;
}

ZtResult CZtBasicCommand::cmd_Flags(unsigned* flags)
{
    *flags = basic_CmdFlags();
    return ZT_OK;
}

ZtResult CZtBasicCommand::cmd_Enable(zolt::Message* msg)
{
    CZtUser_Message why(msg);
    // With no host message, a throwaway message is bound so that basic_Enable always has somewhere
    // to write its reason.
    if (!msg)
        why.set(new zolt::Message()); // the command may still write its reason
    return basic_Enable(why) ? ZT_OK : ZTRC_FAILED;
}

ZtResult CZtBasicCommand::cmd_ButtonName(const char** name)
{
    std::string text;
    if (!basic_ButtonName(text))
        return ZTRC_NOTIMPL;
    // Copied into a member so the returned pointer stays valid after return, until the next call
    // replaces it.
    buttonName_ = text;
    *name = buttonName_.c_str();
    return ZT_OK;
}

ZtResult CZtBasicCommand::cmd_Notifier(unsigned index, std::string& name, std::string& args)
{
    std::string n;
    std::string a;
    if (!basic_Notifier(static_cast<int>(index), n, a))
        return ZT_FALSE;
    name = n;
    args = a;
    return ZT_OK;
}

ZtResult CZtBasicCommand::cmd_Message(zolt::Message** msg)
{
    zolt::Message* m = message_.raw();
    if (!m)
        return ZTRC_FAILED;
    m->addRef(); // the caller's reference
    *msg = m;
    return ZT_OK;
}
