#pragma once
// The host's user values: named, typed values with a life. Values of life "config"
// are kept in the configuration file, which is written again after every change.

#include <map>
#include <string>

#include "zolt/ZtResult.h"
#include "zolt/core/Value.h"

namespace zolt {

struct UserValueDef {
    std::string name;
    std::string type; // "integer", "float", "string" or "boolean"
    std::string life; // "config" (kept in the configuration file), "temporary" or "momentary"
    Value value;
};

class UserValues {
public:
    // Defines a value (zero, 0.0 or "" to start with). Refused for an existing name
    // (ZTRC_FAILED, the definition stays), an empty name, or an unknown type or life.
    ZtResult define(const std::string& name, const std::string& type, const std::string& life);
    const UserValueDef* find(const std::string& name) const;
    bool defined(const std::string& name) const { return find(name) != nullptr; }

    // Sets a defined value, converted to its type (ZTRC_NOTFOUND when undefined,
    // ZTRC_INVALIDARG when it does not convert).
    ZtResult set(const std::string& name, const Value& value);
    // Sets a defined value from text, read as its type.
    ZtResult setText(const std::string& name, const std::string& text);

    // Reads a configuration file: definitions it holds are added or updated.
    // ZTRC_NOTFOUND when the file cannot be read; malformed lines are skipped.
    ZtResult loadConfig(const std::string& path);
    // Writes every "config" value to the file (through a temporary file and a rename).
    ZtResult saveConfig(const std::string& path) const;
    // Loads the file (when it exists) and keeps it up to date from then on.
    ZtResult setConfigFile(const std::string& path);
    const std::string& configFile() const { return configFile_; }

    const std::map<std::string, UserValueDef>& all() const { return values_; }

private:
    void changed(const UserValueDef& def);

    std::map<std::string, UserValueDef> values_;
    std::string configFile_;
};

} // namespace zolt
