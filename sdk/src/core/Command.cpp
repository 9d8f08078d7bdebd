/*
 * Holds a command's argument slots, each with a name, type, flags, value and set mark, and
 * converts their values on demand. A slot's index is its place in the order of addArgument calls,
 * and the typed getters and CommandService both use that index. The getters return the caller's
 * fallback for an index out of range, an unset slot or a value that does not convert.
 */
#include "zolt/core/Command.h"

#include "zolt/core/Item.h"

namespace zolt {

int Command::addArgument(const std::string& name, const std::string& type)
{
    CommandArgument a;
    a.name = name;
    a.type = type;
    args_.push_back(std::move(a));
    // The new slot was pushed last, so its index is the count minus one.
    return argumentCount() - 1;
}

int Command::argumentIndex(const std::string& name) const
{
    for (size_t i = 0; i < args_.size(); ++i) {
        if (args_[i].name == name)
            return static_cast<int>(i);
    }
    // With duplicate names, the first matching slot wins.
    return -1;
}

const CommandArgument* Command::argument(int index) const
{
    if (index < 0 || index >= argumentCount())
        return nullptr;
    return &args_[static_cast<size_t>(index)];
}

bool Command::setArgumentFlags(int index, unsigned flags)
{
    if (!argument(index))
        return false;
    args_[static_cast<size_t>(index)].flags = flags;
    return true;
}

bool Command::isSet(int index) const
{
    const CommandArgument* a = argument(index);
    return a && a->set;
}

bool Command::setArgument(int index, const Value& value)
{
    if (!argument(index))
        return false;
    args_[static_cast<size_t>(index)].value = value;
    args_[static_cast<size_t>(index)].set = true;
    return true;
}

void Command::clearArgument(int index)
{
    if (!argument(index))
        return;
    args_[static_cast<size_t>(index)].value = Value();
    args_[static_cast<size_t>(index)].set = false;
}

int Command::intArgument(int index, int fallback) const
{
    int v = 0;
    // A set value that toInteger cannot convert also yields the fallback, not zero.
    if (isSet(index) && argument(index)->value.toInteger(v))
        return v;
    return fallback;
}

double Command::floatArgument(int index, double fallback) const
{
    double v = 0;
    if (isSet(index) && argument(index)->value.toFloat(v))
        return v;
    return fallback;
}

std::string Command::stringArgument(int index, const std::string& fallback) const
{
    if (!isSet(index))
        return fallback;
    const Value& v = argument(index)->value;
    // An object value reads as the identity of the item it holds; any other object gives the
    // fallback.
    if (v.type() == Value::Type::Object) {
        if (auto* item = dynamic_cast<Item*>(v.object().get()))
            return item->identity();
        return fallback;
    }
    return v.text();
}

Item* Command::itemArgument(int index) const
{
    if (!isSet(index))
        return nullptr;
    // Null for an unset slot or for a value that holds no Item.
    return dynamic_cast<Item*>(argument(index)->value.object().get());
}

ZtResult Command::query(unsigned index, ValueArray& values)
{
    (void)index;
    (void)values;
    // A command without its own query refuses every query as not implemented.
    return ZTRC_NOTIMPL;
}

} // namespace zolt
