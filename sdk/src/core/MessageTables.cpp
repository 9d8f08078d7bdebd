/*
 * Stores texts keyed by table name and id, and formats a message by putting its argument texts in
 * place of %1 to %9.
 */
#include "zolt/core/MessageTables.h"

namespace zolt {

void MessageTables::define(const std::string& table, unsigned id, const std::string& text)
{
    texts_[{table, id}] = text;
}

bool MessageTables::lookup(const std::string& table, unsigned id, std::string& text) const
{
    auto it = texts_.find({table, id});
    if (it == texts_.end())
        return false;
    text = it->second;
    return true;
}

std::string MessageTables::format(const Message& message) const
{
    std::string text;
    if (!lookup(message.table(), message.id(), text)) {
        // A message with no known text shows its key and arguments. For example, table "io", id 7
        // and argument 1 "x" give "io:7 %1=x".
        std::string out = message.table() + ":" + std::to_string(message.id());
        for (const auto& [n, v] : message.arguments())
            out += " %" + std::to_string(n) + "=" + v.text();
        return out;
    }
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only one digit is read, so "%12" is argument 1 followed by "2". A % followed by anything
        // else is copied as it is, and a missing argument expands to nothing.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            auto it = message.arguments().find(text[i + 1] - '0');
            if (it != message.arguments().end())
                out += it->second.text();
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

} // namespace zolt
