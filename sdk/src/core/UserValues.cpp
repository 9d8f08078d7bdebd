#include "zolt/core/UserValues.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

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
    std::string out;
    for (char c : text) {
        if (c == '%')
            out += "%25";
        else if (c == '\n')
            out += "%0A";
        else if (c == '\r')
            out += "%0D";
        else
            out += c;
    }
    return out;
}

std::string decodeLine(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1]))
            && std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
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
    if (defined(name))
        return ZTRC_FAILED;
    UserValueDef def{name, type, life, Value::zero(storageOf(type))};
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
    if (def.life == "config" && !configFile_.empty())
        saveConfig(configFile_);
}

// The file holds one line per value, in the host's command syntax:
//   uservalue NAME TYPE VALUE
// with NAME and VALUE quoted (after the line encoding), so that any text reads back
// exactly.
ZtResult UserValues::saveConfig(const std::string& path) const
{
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            return ZTRC_FAILED;
        out << "# user values\n";
        for (const auto& [name, def] : values_) {
            if (def.life != "config")
                continue;
            out << "uservalue " << zt::Quote(encodeLine(name)) << ' ' << def.type << ' '
                << zt::Quote(encodeLine(def.value.text())) << '\n';
        }
        if (!out.flush())
            return ZTRC_FAILED;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return ZTRC_FAILED;
    }
    return ZT_OK;
}

ZtResult UserValues::loadConfig(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return ZTRC_NOTFOUND;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }

    std::string keep = std::exchange(configFile_, std::string());
    for (const std::string& l : lines) {
        if (l.empty() || l[0] == '#')
            continue;
        zt::ParsedCommand cmd;
        if (!zt::ParseCommand(l, cmd) || cmd.name != "uservalue" || cmd.args.size() != 3)
            continue;
        std::string name = decodeLine(cmd.args[0].value);
        const std::string& type = cmd.args[1].value;
        if (name.empty() || !knownType(type))
            continue;
        Value v;
        if (!Value::fromText(storageOf(type), decodeLine(cmd.args[2].value), v))
            continue;
        auto it = values_.find(name);
        if (it == values_.end())
            values_[name] = UserValueDef{name, type, "config", v};
        else if (it->second.type == type)
            it->second.value = v;
    }
    configFile_ = keep;
    return ZT_OK;
}

ZtResult UserValues::setConfigFile(const std::string& path)
{
    configFile_.clear();
    std::ifstream probe(path);
    if (probe) {
        probe.close();
        ZtResult rc = loadConfig(path);
        if (ZtFailed(rc))
            return rc;
    }
    configFile_ = path;
    return ZT_OK;
}

} // namespace zolt
