#pragma once
// One channel of an item: its definition and its stored values. Values live in two
// action layers: "setup" (the base) and "edit" (an override written over it); an
// animated channel keeps its edit values as keys by time instead.

#include <map>
#include <optional>
#include <string>

#include "zolt/core/Value.h"

namespace zolt {

enum class ChannelType { Integer, Float, String, Boolean, Object };

// The host's name of a channel type ("integer", "float", "string", "boolean", "object").
const char* channelTypeName(ChannelType type);
// The channel type of a type name; any name but the four basic ones is an object
// channel whose value type is that name.
ChannelType channelTypeFromName(const std::string& name);
// The value type a channel of that type stores.
Value::Type channelStorage(ChannelType type);

// What a channel is. Vector channels are scalar channels that share a vector group
// (the base name) and carry their component index and vector mode ("vecRGB", ...).
struct ChannelDef {
    std::string name;
    ChannelType type = ChannelType::Integer;
    std::string valueType;   // type name; for objects the value server's name
    std::string storage;     // storage type ("+Name": a plug-in server); empty: valueType
    std::string userName;    // the name the host shows; empty for the channel name
    bool internal = false;   // hidden from the user
    bool hasMin = false;
    bool hasMax = false;
    double minimum = 0.0;    // limits are hints for the user interface, never enforced
    double maximum = 0.0;
    Value defaultValue;      // none: zero, "" or no object
    std::string vectorGroup; // base name of a vector channel, empty for scalars
    std::string vectorMode;  // "vecXY", "vecXYZ", "vecRGB", "vecRGBA" or empty
    int component = -1;      // index inside the vector group
};

// The value type an object channel's value is made from: its storage type, else its
// type name.
const std::string& storageTypeOf(const ChannelDef& def);

// Which values a read or write addresses.
enum class ChannelLayer {
    Setup,     // the "setup" action
    Edit,      // the "edit" action (and any other named action): the key at the time
               // when animated, else the override, else setup
    Evaluated, // the value at a time: keys when animated, else the edit layer
};

// The layer an action name addresses: "setup" the setup layer, an empty name the
// evaluated values, any other name the edit layer.
ChannelLayer channelLayerOf(const std::string& action);

class Channel {
public:
    explicit Channel(ChannelDef def);

    const ChannelDef& def() const { return def_; }
    ChannelDef& def() { return def_; }

    // The value of a layer at a time (time matters for animated channels only): at a
    // key's time that key's value; between keys of a float channel the straight line
    // between them, other channels the earlier key; before the first key and after the
    // last, that key's value.
    Value read(ChannelLayer layer, double time) const;
    // Stores a value, converted to the channel's storage type; false when it cannot
    // be converted (a string into a number, a number into a string...). A write to
    // the edit layer of an animated channel sets the key at that time.
    bool write(ChannelLayer layer, double time, const Value& value);

    // Sets a key at a time; from then on the channel is animated.
    bool setKey(double time, const Value& value);
    bool isAnimated() const { return !keys_.empty(); }
    // The animation keys by time.
    const std::map<double, Value>& keys() const { return keys_; }
    // Whether the edit layer overrides the setup value.
    bool hasEditValue() const { return edit_.has_value(); }

    // The channel's default, converted to its storage type.
    Value defaultValue() const;
    // The value converted to the channel's storage type, as write() stores it; false
    // when it does not convert.
    bool convert(const Value& in, Value& out) const;

private:
    Value keyValue(double time) const;

    ChannelDef def_;
    Value setup_;
    std::optional<Value> edit_;
    std::map<double, Value> keys_;
};

} // namespace zolt
