/*
 * Sets which table text a message names, and resets its code, table, id and arguments.
 */
#include "zolt/core/Message.h"

namespace zolt {

void Message::setMessage(const std::string& table, unsigned id)
{
    table_ = table;
    id_ = id;
}

void Message::reset()
{
    code_ = ZT_OK;
    table_.clear();
    id_ = 0;
    args_.clear();
}

} // namespace zolt
