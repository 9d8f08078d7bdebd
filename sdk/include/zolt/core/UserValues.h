#pragma once
// The host's user values: named, typed values with a life. Values of life "config"
// are kept in the configuration file, which is written again after every change.

#include <map>
#include <string>
#include <vector>

#include "zolt/ZtResult.h"
#include "zolt/core/Value.h"

namespace zolt {

// A line of a configuration file that could not be used; line 0 stands for the whole file.
struct ConfigProblem {
    int line = 0;
    std::string reason;
};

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

    // Reads a configuration file: definitions it holds are added or updated. ZTRC_NOTFOUND
    // when the file cannot be read (problems then holds one entry, line 0, with the system's
    // reason). Lines it cannot use are skipped and listed in problems; they are kept, like
    // comments, when the same file is saved again.
    ZtResult loadConfig(const std::string& path, std::vector<ConfigProblem>* problems = nullptr);
    // Writes every "config" value to the file through a temporary file and a rename. Over the
    // file last loaded, every line it read is kept in place: a value's own line is rewritten
    // (with the line's CRLF ending when it had one), comments and lines it could not use stay
    // as they were, carriage returns included, new values are appended. ZTRC_FAILED, with
    // the reason when one is asked for, when the file cannot be written.
    ZtResult saveConfig(const std::string& path, std::string* reason = nullptr) const;
    // Loads the file (when it exists) and keeps it up to date from then on. A path that exists
    // but cannot be read (a folder, no permission) is refused with ZTRC_NOTFOUND.
    ZtResult setConfigFile(const std::string& path, std::vector<ConfigProblem>* problems = nullptr);
    const std::string& configFile() const { return configFile_; }
    // The result of the last save that a change made (ZT_OK when none failed), and the
    // reason of the last save that failed.
    ZtResult lastSaveResult() const { return lastSave_; }
    const std::string& lastSaveReason() const { return lastSaveReason_; }

    const std::map<std::string, UserValueDef>& all() const { return values_; }

private:
    void changed(const UserValueDef& def);

    // A line of the configuration file as read; owner names the value it sets, when it is the
    // line that value was last read from.
    struct ConfigLine {
        std::string text;
        std::string owner;
    };

    std::map<std::string, UserValueDef> values_;
    std::string configFile_;
    std::string linesPath_; // the file configLines_ came from
    std::vector<ConfigLine> configLines_;
    ZtResult lastSave_ = ZT_OK;
    std::string lastSaveReason_;
};

} // namespace zolt
