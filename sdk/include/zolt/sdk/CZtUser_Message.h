#pragma once
// Message wrappers: a result code and an entry of a host message table with numbered
// arguments. A command reports through one; the dialog service opens one at once.

#include <string>

#include "zolt/ZtResult.h"
#include "zolt/core/Message.h"

class CZtLoc_Message {
public:
    CZtLoc_Message() = default;
    explicit CZtLoc_Message(zolt::Message* message) : message_(message) {}
    virtual ~CZtLoc_Message() = default;

    bool test() const { return static_cast<bool>(message_); }
    bool set(zolt::Message* message);
    zolt::Message* raw() const { return message_.get(); }

    ZtResult SetCode(ZtResult code);
    // The code, ZTRC_FAILED when no message is held.
    ZtResult Code() const;
    // The table entry: table name and message id.
    ZtResult SetMsg(const char* table, unsigned id);
    // Argument n (counted from 1) as an integer, a float or a text.
    ZtResult SetArgumentInt(int n, int value);
    ZtResult SetArgumentFloat(int n, double value);
    ZtResult SetArgumentString(int n, const char* value);
    // Back to code 0 with no entry and no arguments.
    ZtResult Reset();

protected:
    zolt::Ref<zolt::Message> message_;
};

class CZtUser_Message : public CZtLoc_Message {
public:
    using CZtLoc_Message::CZtLoc_Message;
    // Argument n (from 1) as an integer or a text; false when no message is held.
    bool SetArg(int n, int value);
    bool SetArg(int n, const std::string& value);
    bool SetArg(int n, const char* value);
};
