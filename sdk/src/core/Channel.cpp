#include "zolt/core/Channel.h"

#include <cmath>

namespace zolt {

const char* channelTypeName(ChannelType type)
{
    switch (type) {
    case ChannelType::Integer: return "integer";
    case ChannelType::Float: return "float";
    case ChannelType::String: return "string";
    case ChannelType::Boolean: return "boolean";
    case ChannelType::Object: return "object";
    }
    return "object";
}

ChannelType channelTypeFromName(const std::string& name)
{
    if (name == "integer") return ChannelType::Integer;
    if (name == "float") return ChannelType::Float;
    if (name == "string") return ChannelType::String;
    if (name == "boolean") return ChannelType::Boolean;
    return ChannelType::Object;
}

Value::Type channelStorage(ChannelType type)
{
    switch (type) {
    case ChannelType::Integer:
    case ChannelType::Boolean: return Value::Type::Integer;
    case ChannelType::Float: return Value::Type::Float;
    case ChannelType::String: return Value::Type::String;
    case ChannelType::Object: return Value::Type::Object;
    }
    return Value::Type::Object;
}

const std::string& storageTypeOf(const ChannelDef& def)
{
    return def.storage.empty() ? def.valueType : def.storage;
}

ChannelLayer channelLayerOf(const std::string& action)
{
    if (action.empty())
        return ChannelLayer::Evaluated;
    if (action == "setup")
        return ChannelLayer::Setup;
    return ChannelLayer::Edit;
}

Channel::Channel(ChannelDef def) : def_(std::move(def))
{
    if (def_.valueType.empty())
        def_.valueType = channelTypeName(def_.type);
    setup_ = defaultValue();
}

Value Channel::defaultValue() const
{
    Value out;
    if (!def_.defaultValue.isNone() && convert(def_.defaultValue, out))
        return out;
    return Value::zero(channelStorage(def_.type));
}

bool Channel::convert(const Value& in, Value& out) const
{
    return Value::convert(channelStorage(def_.type), in, out);
}

Value Channel::keyValue(double time) const
{
    auto after = keys_.upper_bound(time);
    if (after == keys_.begin())
        return after->second;
    auto before = std::prev(after);
    // At a key's time the channel reads that key, whatever the next key holds (a step
    // towards an infinite or NaN key would give NaN even at its start).
    if (before->first == time || after == keys_.end() || def_.type != ChannelType::Float)
        return before->second;
    double a = 0, b = 0;
    before->second.toFloat(a);
    after->second.toFloat(b);
    if (a == b)
        return before->second;
    // Keys that are not finite: a NaN key makes NaN of the way to it and from it. The
    // straight line between a finite key and an infinite one is infinite all the way:
    // the infinite key's value. From inf to -inf (or back) no line goes: the earlier key
    // holds until the later one.
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) ? before->second : after->second;
    if (std::isinf(a) || std::isinf(b))
        return std::isinf(a) ? before->second : after->second;
    // Finite keys (and key times) as far apart as +-1e308: their differences overflow, so
    // the line is then taken from halved times and weighted values, which do not.
    double span = after->first - before->first;
    double into = time - before->first;
    if (!std::isfinite(span)) {
        span = after->first / 2 - before->first / 2;
        into = time / 2 - before->first / 2;
    }
    const double t = into / span;
    const double rise = b - a;
    return Value::real(std::isfinite(rise) ? a + rise * t : a * (1 - t) + b * t);
}

Value Channel::read(ChannelLayer layer, double time) const
{
    switch (layer) {
    case ChannelLayer::Setup:
        return setup_;
    case ChannelLayer::Edit:
        // An animated channel keeps its edit values as keys: read the key at that time.
        if (!keys_.empty())
            return keyValue(time);
        return edit_ ? *edit_ : setup_;
    case ChannelLayer::Evaluated:
        if (!keys_.empty())
            return keyValue(time);
        return edit_ ? *edit_ : setup_;
    }
    return setup_;
}

bool Channel::write(ChannelLayer layer, double time, const Value& value)
{
    Value v;
    if (!convert(value, v))
        return false;
    if (layer == ChannelLayer::Setup)
        setup_ = std::move(v);
    else if (!keys_.empty())
        keys_[time] = std::move(v);
    else
        edit_ = std::move(v);
    return true;
}

bool Channel::setKey(double time, const Value& value)
{
    Value v;
    if (!convert(value, v))
        return false;
    keys_[time] = std::move(v);
    return true;
}

} // namespace zolt
