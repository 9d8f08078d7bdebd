/*
 * Named, typed user values, each with a lifetime, some of them stored in a configuration file.
 * define, set and setText change values. Each change to a "config" value rewrites the whole file
 * through saveConfig when a file is set, and the outcome goes to lastSave_. loadConfig reads the
 * file's uservalue lines into the values and keeps every line. saveConfig can then write the file
 * back in its own order, with comments and unreadable lines as they were, rewriting only lines
 * that own a value. setConfigFile loads an existing file or starts a new one, and only then turns
 * saving on.
 */
#include "zolt/core/UserValues.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "WholeFile.h"
#include "zolt/CommandText.h"

namespace zolt {

namespace {

bool knownType(const std::string& t)
{
    return t == "integer" || t == "float" || t == "string" || t == "boolean";
}

bool knownLife(const std::string& l)
{
    return l == "config" || l == "temporary" || l == "momentary";
}

// Any other type, "boolean" and "integer" included, is stored as Integer.
Value::Type storageOf(const std::string& type)
{
    if (type == "float")
        return Value::Type::Float;
    if (type == "string")
        return Value::Type::String;
    return Value::Type::Integer;
}

// The configuration file is read line by line, so line breaks (and '%', which marks the
// encoding) inside names and values are written as %0A, %0D and %25.
std::string encodeLine(const std::string& text)
{
    // '%' is encoded too; otherwise text that contains "%0A" would read back as a line break.
    return zt::Escaped(text, {{'%', "%25"}, {'\n', "%0A"}, {'\r', "%0D"}});
}

// Every line of a text file as it is, carriage returns included; false with the system's
// reason when the file cannot be read, a folder included.
bool readTextLines(const std::string& path, std::vector<std::string>& lines, std::string& reason)
{
    std::string text;
    if (!Details::readFile(path, text, reason))
        return false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        // A final line break gives no empty last line: "a\nb\n" gives "a" and "b". An empty line
        // in the middle is kept.
        start = end + 1;
    }
    return true;
}

bool endsInReturn(const std::string& line)
{
    return !line.empty() && line.back() == '\r';
}

std::string decodeLine(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only '%' followed by two hex digits is decoded. "%4" at the end, or "%zz", is copied as
        // it stands.
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1]))
            && std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            // The two digits are read as hex, so "%0A" gives byte 10 and "%25" gives '%'.
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

} // namespace

ZtResult UserValues::define(const std::string& name, const std::string& type, const std::string& life)
{
    if (name.empty() || !knownType(type) || !knownLife(life))
        return ZTRC_INVALIDARG;
    // A name that already exists is refused with ZTRC_FAILED, and its value is left untouched.
    if (defined(name))
        return ZTRC_FAILED;
    UserValueDef def{name, type, life, Value::zero(storageOf(type))};
    // A new value starts at its type's zero: 0, 0.0 or "". changed() saves the file at once when
    // the life is "config".
    auto& slot = values_[name] = def;
    changed(slot);
    return ZT_OK;
}

const UserValueDef* UserValues::find(const std::string& name) const
{
    auto it = values_.find(name);
    return it == values_.end() ? nullptr : &it->second;
}

ZtResult UserValues::set(const std::string& name, const Value& value)
{
    auto it = values_.find(name);
    if (it == values_.end())
        return ZTRC_NOTFOUND;
    Value v;
    // Numbers convert both ways, and a float stored as an integer is rounded by nearbyint (2.6
    // gives 3). Strings accept only strings, so 5 set on a string value is refused.
    if (!Value::convert(storageOf(it->second.type), value, v))
        return ZTRC_INVALIDARG;
    it->second.value = v;
    changed(it->second);
    return ZT_OK;
}

ZtResult UserValues::setText(const std::string& name, const std::string& text)
{
    const UserValueDef* def = find(name);
    if (!def)
        return ZTRC_NOTFOUND;
    Value v;
    if (!Value::fromText(storageOf(def->type), text, v))
        return ZTRC_INVALIDARG;
    return set(name, v);
}

void UserValues::changed(const UserValueDef& def)
{
    // Values that are not "config", or a missing file, never touch the disk. lastSaveReason_ is
    // written only on failure.
    if (def.life != "config" || configFile_.empty())
        return;
    std::string reason;
    lastSave_ = saveConfig(configFile_, &reason);
    if (ZtFailed(lastSave_))
        lastSaveReason_ = reason;
}

// The file holds one line per value, in the host's command syntax:
//   uservalue NAME TYPE VALUE
// with NAME and VALUE quoted (after the line encoding), so that any text reads back
// exactly.
ZtResult UserValues::saveConfig(const std::string& path, std::string* reason) const
{
    auto lineOf = [](const UserValueDef& def) {
        return "uservalue " + zt::Quote(encodeLine(def.name)) + ' ' + def.type + ' '
            + zt::Quote(encodeLine(def.value.text()));
    };
    std::string text;
    std::set<std::string> written;
    // The file's earlier layout is kept only when saving to the same path it was read from.
    // Otherwise the file starts afresh with a header line.
    if (path == linesPath_ && !configLines_.empty()) {
        for (const ConfigLine& line : configLines_) {
            // A line whose owner is no longer found, or is no longer "config", is left out. Lines
            // with no owner (comments, blank or unreadable lines, earlier repeats of a name) are
            // copied as they were.
            const UserValueDef* def = line.owner.empty() ? nullptr : find(line.owner);
            if (def && def->life == "config") {
                // A line that ended in a carriage return (a CRLF file) keeps its ending.
                text += lineOf(*def) + (endsInReturn(line.text) ? "\r\n" : "\n");
                written.insert(def->name);
            } else if (line.owner.empty()) {
                // line.text still holds any carriage return, so with the '\n' added a CRLF line
                // keeps its ending.
                text += line.text + '\n';
            }
        }
    } else {
        text += "# user values\n";
    }
    // Config values that have no line in the file, such as ones defined since the load, are
    // appended at the end.
    for (const auto& [name, def] : values_)
        if (def.life == "config" && !written.count(name))
            text += lineOf(def) + '\n';

    std::string why;
    // On failure the old file is left as it was, and reason says why.
    if (!Details::replaceFile(path, text, why)) {
        if (reason)
            *reason = "cannot write the file (" + why + ")";
        return ZTRC_FAILED;
    }
    return ZT_OK;
}

ZtResult UserValues::loadConfig(const std::string& path, std::vector<ConfigProblem>* problems)
{
    auto problem = [problems](int line, const std::string& reason) {
        if (problems)
            problems->push_back({line, reason});
    };
    std::string reason;
    std::vector<std::string> lines;
    if (!readTextLines(path, lines, reason)) {
        problem(0, reason);
        return ZTRC_NOTFOUND;
    }

    std::vector<ConfigLine> kept;
    std::map<std::string, size_t> lastLine;
    std::string keep = std::exchange(configFile_, std::string());
    for (size_t i = 0; i < lines.size(); ++i) {
        // The line is kept as it was; it is read without the carriage return of a CRLF file.
        kept.push_back({lines[i], ""});
        const std::string l = endsInReturn(lines[i]) ? lines[i].substr(0, lines[i].size() - 1) : lines[i];
        const int number = static_cast<int>(i + 1);
        const size_t first = l.find_first_not_of(" \t\r");
        if (first == std::string::npos || l[first] == '#')
            continue;
        zt::ParsedCommand cmd;
        std::string error;
        if (!zt::ParseCommand(l, cmd, &error)) {
            problem(number, error);
            continue;
        }
        // Exactly three arguments are needed; a fourth is reported as a problem, not ignored.
        if (cmd.name != "uservalue" || cmd.args.size() != 3) {
            problem(number, "expected: uservalue NAME TYPE VALUE");
            continue;
        }
        std::string name = decodeLine(cmd.args[0].value);
        const std::string& type = cmd.args[1].value;
        if (name.empty()) {
            problem(number, "the name is empty");
            continue;
        }
        if (!knownType(type)) {
            problem(number, "unknown type " + zt::Quote(type));
            continue;
        }
        Value v;
        if (!Value::fromText(storageOf(type), decodeLine(cmd.args[2].value), v)) {
            problem(number, zt::Quote(cmd.args[2].value) + " does not read as " + type);
            continue;
        }
        // An unknown name becomes a "config" value. A known name of the same type takes the new
        // value and keeps its life. A type mismatch is reported, and the value is left alone.
        auto it = values_.find(name);
        if (it == values_.end()) {
            values_[name] = UserValueDef{name, type, "config", v};
        } else if (it->second.type == type) {
            it->second.value = v;
        } else {
            problem(number, zt::Quote(name) + " is defined as " + it->second.type + ", not " + type);
            continue;
        }
        // When a name appears on several lines, only the last one owns it. The earlier lines are
        // written back unchanged, and because the last line wins on the next load too, the saved
        // value still reads back.
        lastLine[name] = i;
    }
    for (const auto& [name, index] : lastLine)
        kept[index].owner = name;
    configLines_ = std::move(kept);
    linesPath_ = path;
    configFile_ = keep;
    return ZT_OK;
}

ZtResult UserValues::setConfigFile(const std::string& path, std::vector<ConfigProblem>* problems)
{
    configFile_.clear();
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        ZtResult rc = loadConfig(path, problems);
        if (ZtFailed(rc))
            return rc;
    } else if (errno == ENOENT) {
        configLines_.clear(); // a new file
        linesPath_ = path;
    } else {
        if (problems)
            problems->push_back({0, std::strerror(errno)});
        return ZTRC_NOTFOUND;
    }
    configFile_ = path;
    return ZT_OK;
}

} // namespace zolt
