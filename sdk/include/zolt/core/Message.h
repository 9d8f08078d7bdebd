#pragma once
// A message: a result code and an entry of a message table with numbered arguments.
// Commands report through one; dialogs show one.

#include <map>
#include <string>

#include "zolt/ZtResult.h"
#include "zolt/core/RefObject.h"
#include "zolt/core/Value.h"

namespace zolt {

class Message : public RefObject {
public:
    ZtResult code() const { return code_; }
    void setCode(ZtResult code) { code_ = code; }

    // The table entry; an empty table means no message was set.
    const std::string& table() const { return table_; }
    unsigned id() const { return id_; }
    void setMessage(const std::string& table, unsigned id);
    bool hasMessage() const { return !table_.empty(); }

    // Argument n, counted from 1.
    void setArgument(int n, const Value& value) { args_[n] = value; }
    const std::map<int, Value>& arguments() const { return args_; }

    // Back to code 0, no message and no arguments.
    void reset();

private:
    ZtResult code_ = ZT_OK;
    std::string table_;
    unsigned id_ = 0;
    std::map<int, Value> args_;
};

} // namespace zolt
