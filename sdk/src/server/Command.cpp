/*
 * Gives CZtImpl_Command defaults that are mostly not implemented. CommandBinding adapts such an
 * object to IZtCommand and runs every call through Guard or GuardVoid. Execute returns no result,
 * so a failure it throws is written to the command's message through Message.
 */
#include "zolt/server/Command.h"

#include "zolt/core/Message.h"
#include "zolt/server/Guard.h"

ZtResult CZtImpl_Command::cmd_Flags(unsigned* flags)
{
    (void)flags;
    return ZTRC_NOTIMPL;
}

// Enabled unless overridden; unlike most defaults here this one succeeds.
ZtResult CZtImpl_Command::cmd_Enable(zolt::Message* msg)
{
    (void)msg;
    return ZT_OK;
}

ZtResult CZtImpl_Command::cmd_ButtonName(const char** name)
{
    (void)name;
    return ZTRC_NOTIMPL;
}

ZtResult CZtImpl_Command::cmd_Notifier(unsigned index, std::string& name, std::string& args)
{
    (void)index;
    (void)name;
    (void)args;
    // ZT_FALSE means no notifier at this index.
    return ZT_FALSE;
}

ZtResult CZtImpl_Command::cmd_Query(unsigned index, zolt::ValueArray* vaQuery)
{
    (void)index;
    (void)vaQuery;
    return ZTRC_NOTIMPL;
}

ZtResult CZtImpl_Command::cmd_Message(zolt::Message** msg)
{
    (void)msg;
    return ZTRC_NOTIMPL;
}

namespace zt {
namespace Details {

namespace {

class CommandBinding : public IZtCommand {
public:
    explicit CommandBinding(CZtImpl_Command* object) : o_(object) {}

    ZtResult Flags(unsigned* flags) override
    {
        if (!flags)
            return ZTRC_INVALIDARG;
        return Guard([&] { return o_->cmd_Flags(flags); });
    }
    ZtResult Enable(zolt::Message* msg) override
    {
        return Guard([&] { return o_->cmd_Enable(msg); });
    }
    ZtResult ButtonName(std::string& name) override
    {
        return Guard([&] {
            const char* text = nullptr;
            ZtResult rc = o_->cmd_ButtonName(&text);
            // A success that leaves text null counts as not implemented, so name is written only
            // when there is real text.
            if (ZtFailed(rc) || !text)
                return ZtFailed(rc) ? rc : ZTRC_NOTIMPL;
            name = text;
            return ZT_OK;
        });
    }
    ZtResult Notifier(unsigned index, std::string& name, std::string& args) override
    {
        return Guard([&] { return o_->cmd_Notifier(index, name, args); });
    }
    void Execute(unsigned flags) override
    {
        ZtResult rc = GuardVoid([&] { o_->cmd_Execute(flags); });
        if (rc == ZT_OK)
            return;
        // A thrown code (or any other exception) is the command's failure.
        zolt::Message* msg = nullptr;
        // Message goes through cmd_Message, so a command whose cmd_Message fails records nothing.
        // The release balances the reference cmd_Message hands out, as CZtBasicCommand's does.
        if (ZtSucceeded(Message(&msg)) && msg) {
            msg->setCode(rc);
            msg->release();
        }
    }
    ZtResult Query(unsigned index, zolt::ValueArray* values) override
    {
        if (!values)
            return ZTRC_INVALIDARG;
        return Guard([&] { return o_->cmd_Query(index, values); });
    }
    ZtResult Message(zolt::Message** msg) override
    {
        if (!msg)
            return ZTRC_INVALIDARG;
        *msg = nullptr;
        return Guard([&] { return o_->cmd_Message(msg); });
    }

private:
    CZtImpl_Command* o_;
};

} // namespace

std::unique_ptr<IZtInterface> BindCommand(CZtImpl_Command* object)
{
    return std::make_unique<CommandBinding>(object);
}

} // namespace Details
} // namespace zt
