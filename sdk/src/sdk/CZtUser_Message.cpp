/*
 * Wraps a message object and sets its result code, its table entry and numbered arguments. Every
 * setter returns invalid-argument when no message is held, while Code returns a general failure
 * instead. The CZtUser_ SetArg overloads turn the codes into bool.
 */
#include "zolt/sdk/CZtUser_Message.h"

bool CZtLoc_Message::set(zolt::Message* message)
{
    message_ = zolt::Ref<zolt::Message>(message);
    return message != nullptr;
}

ZtResult CZtLoc_Message::SetCode(ZtResult code)
{
    if (!message_)
        return ZTRC_INVALIDARG;
    message_->setCode(code);
    return ZT_OK;
}

ZtResult CZtLoc_Message::Code() const
{
    return message_ ? message_->code() : ZTRC_FAILED;
}

ZtResult CZtLoc_Message::SetMsg(const char* table, unsigned id)
{
    // An empty table name is rejected as well as a null one.
    if (!message_ || !table || !*table)
        return ZTRC_INVALIDARG;
    message_->setMessage(table, id);
    return ZT_OK;
}

ZtResult CZtLoc_Message::SetArgumentInt(int n, int value)
{
    // Argument numbers below 1 are rejected, so the first argument is number 1.
    if (!message_ || n < 1)
        return ZTRC_INVALIDARG;
    message_->setArgument(n, zolt::Value::integer(value));
    return ZT_OK;
}

ZtResult CZtLoc_Message::SetArgumentFloat(int n, double value)
{
    if (!message_ || n < 1)
        return ZTRC_INVALIDARG;
    message_->setArgument(n, zolt::Value::real(value));
    return ZT_OK;
}

ZtResult CZtLoc_Message::SetArgumentString(int n, const char* value)
{
    if (!message_ || n < 1 || !value)
        return ZTRC_INVALIDARG;
    message_->setArgument(n, zolt::Value::string(value));
    return ZT_OK;
}

ZtResult CZtLoc_Message::Reset()
{
    if (!message_)
        return ZTRC_INVALIDARG;
    message_->reset();
    return ZT_OK;
}

bool CZtUser_Message::SetArg(int n, int value)
{
    return ZtSucceeded(SetArgumentInt(n, value));
}

bool CZtUser_Message::SetArg(int n, const std::string& value)
{
    // c_str() is never null, so only a missing message or a bad number can fail here.
    return ZtSucceeded(SetArgumentString(n, value.c_str()));
}

bool CZtUser_Message::SetArg(int n, const char* value)
{
    return ZtSucceeded(SetArgumentString(n, value));
}
