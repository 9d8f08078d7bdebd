#pragma once
// The host's message tables: texts by table and id, with "%1" ... "%9" standing for
// a message's arguments.

#include <map>
#include <string>
#include <utility>

#include "zolt/core/Message.h"

namespace zolt {

class MessageTables {
public:
    void define(const std::string& table, unsigned id, const std::string& text);
    // The text of an entry, false when the tables hold none.
    bool lookup(const std::string& table, unsigned id, std::string& text) const;
    // The message as the user reads it: the entry's text with its arguments filled in,
    // or "table:id" followed by the arguments when the entry is not defined.
    std::string format(const Message& message) const;

private:
    std::map<std::pair<std::string, unsigned>, std::string> texts_;
};

} // namespace zolt
