#pragma once
// A typed value as the host stores it in channels, user values, command arguments
// and query results: none, integer, float, string or object.

#include <string>
#include <variant>

#include "zolt/core/RefObject.h"

namespace zolt {

class Value {
public:
    enum class Type { None, Integer, Float, String, Object };

    Value() = default;
    static Value integer(int v);
    static Value real(double v);
    static Value string(std::string v);
    static Value object(Ref<RefObject> v);

    Type type() const;
    bool isNone() const { return type() == Type::None; }

    // The value as an integer: integers as they are, floats rounded to the nearest
    // (false when out of range or not numeric).
    bool toInteger(int& out) const;
    // The value as a float: integers widened (false when not numeric).
    bool toFloat(double& out) const;
    // The text of a string value (false for any other type).
    bool toString(std::string& out) const;
    // The object of an object value (empty for any other type).
    Ref<RefObject> object() const;

    // Readable text: integers in decimal, floats in the shortest form that reads back
    // exactly, strings as they are, "" for none and "(object)" for objects.
    std::string text() const;

    // Parses text as a value of the given type (Integer, Float or String); "true",
    // "false", "yes", "no", "on" and "off" are accepted as integers. Locale-independent.
    static bool fromText(Type type, const std::string& text, Value& out);

    // The zero of a type: 0, 0.0 or ""; none for the other types.
    static Value zero(Type type);
    // Converts a value to the given type (Integer, Float or String, as toInteger, toFloat
    // and toString do); for any other type only objects and none pass, unchanged. False
    // when the value cannot be converted.
    static bool convert(Type type, const Value& in, Value& out);

    friend bool operator==(const Value& a, const Value& b);
    friend bool operator!=(const Value& a, const Value& b) { return !(a == b); }

private:
    std::variant<std::monostate, int, double, std::string, Ref<RefObject>> v_;
};

} // namespace zolt
