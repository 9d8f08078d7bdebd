/*
 * A value that holds nothing, an int, a double, a string or an object reference, with its Type
 * taken from the variant's alternative index. The getters convert only between the two number
 * types. fromText parses text into a requested type, zero gives each type's empty value, and
 * convert coerces a value to a type through the getters.
 */
#include "zolt/core/Value.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace zolt {

Value Value::integer(int v) { Value r; r.v_ = v; return r; }
Value Value::real(double v) { Value r; r.v_ = v; return r; }
Value Value::string(std::string v) { Value r; r.v_ = std::move(v); return r; }
Value Value::object(Ref<RefObject> v) { Value r; r.v_ = std::move(v); return r; }

Value::Type Value::type() const
{
    // Relies on Type's enumerators being in the same order as the variant's alternatives.
    return static_cast<Type>(v_.index());
}

bool Value::toInteger(int& out) const
{
    if (auto* i = std::get_if<int>(&v_)) {
        out = *i;
        return true;
    }
    if (auto* d = std::get_if<double>(&v_)) {
        // The value is rounded in the current rounding mode. NaN fails the range test, because
        // every comparison with NaN is false, and so does 3e9.
        double r = std::nearbyint(*d);
        if (!(r >= std::numeric_limits<int>::min() && r <= std::numeric_limits<int>::max()))
            return false;
        out = static_cast<int>(r);
        return true;
    }
    return false;
}

bool Value::toFloat(double& out) const
{
    if (auto* i = std::get_if<int>(&v_)) {
        // Every int is exactly representable as a double, so this always succeeds.
        out = *i;
        return true;
    }
    if (auto* d = std::get_if<double>(&v_)) {
        out = *d;
        return true;
    }
    return false;
}

bool Value::toString(std::string& out) const
{
    if (auto* s = std::get_if<std::string>(&v_)) {
        out = *s;
        return true;
    }
    return false;
}

Ref<RefObject> Value::object() const
{
    if (auto* o = std::get_if<Ref<RefObject>>(&v_))
        return *o;
    return {};
}

std::string Value::text() const
{
    switch (type()) {
    case Type::None: return "";
    case Type::Integer: return std::to_string(std::get<int>(v_));
    case Type::Float: {
        char buf[64];
        // to_chars writes the shortest text that reads back to the same double: 0.1 gives "0.1",
        // and 1e300 gives "1e+300".
        auto res = std::to_chars(buf, buf + sizeof buf, std::get<double>(v_));
        return std::string(buf, res.ptr);
    }
    case Type::String: return std::get<std::string>(v_);
    case Type::Object: return "(object)";
    }
    return "";
}

bool Value::fromText(Type type, const std::string& text, Value& out)
{
    const char* b = text.data();
    const char* e = b + text.size();
    switch (type) {
    case Type::Integer: {
        // Words match exactly and are case sensitive, so "True" falls through to the number parse,
        // which fails.
        static const struct { const char* word; int value; } words[] = {
            {"true", 1}, {"false", 0}, {"yes", 1}, {"no", 0}, {"on", 1}, {"off", 0}};
        for (const auto& w : words) {
            if (text == w.word) {
                out = integer(w.value);
                return true;
            }
        }
        // from_chars takes no '+', so one leading plus is skipped. A lone "+" then leaves nothing
        // and fails the b == e test.
        if (b != e && *b == '+')
            ++b;
        int v = 0;
        auto res = std::from_chars(b, e, v);
        // Trailing characters ("12abc"), spaces and out-of-range numbers ("3000000000") are all
        // refused.
        if (res.ec != std::errc() || res.ptr != e || b == e)
            return false;
        out = integer(v);
        return true;
    }
    case Type::Float: {
        if (b != e && *b == '+')
            ++b;
        double v = 0;
        // from_chars also accepts exponents ("1e3" gives 1000), "inf" and "nan".
        auto res = std::from_chars(b, e, v);
        if (res.ec != std::errc() || res.ptr != e || b == e)
            return false;
        out = real(v);
        return true;
    }
    case Type::String:
        out = string(text);
        return true;
    default:
        return false;
    }
}

Value Value::zero(Type type)
{
    switch (type) {
    case Type::Integer: return integer(0);
    case Type::Float: return real(0.0);
    case Type::String: return string("");
    // Every other type gets the empty Value.
    default: return Value();
    }
}

bool Value::convert(Type type, const Value& in, Value& out)
{
    switch (type) {
    case Type::Integer: {
        int i = 0;
        if (!in.toInteger(i))
            return false;
        out = integer(i);
        return true;
    }
    case Type::Float: {
        double d = 0;
        if (!in.toFloat(d))
            return false;
        out = real(d);
        return true;
    }
    case Type::String: {
        std::string s;
        if (!in.toString(s))
            return false;
        out = string(std::move(s));
        return true;
    }
    default:
        // For a target that is not one of the three types above, an object or an empty value is
        // copied as it stands, and anything else is refused.
        if (in.type() != Type::Object && !in.isNone())
            return false;
        out = in;
        return true;
    }
}

bool operator==(const Value& a, const Value& b)
{
    // Variant equality: values of different alternatives never compare equal, so integer 1 differs
    // from real 1.0.
    return a.v_ == b.v_;
}

} // namespace zolt
