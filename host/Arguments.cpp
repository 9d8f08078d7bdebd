#include "Arguments.h"

#include <algorithm>
#include <charconv>

#include "zolt/core/Scene.h"

namespace zolt::headless {

bool Arguments::read(const zt::ParsedCommand& command, std::string& error)
{
    positional_.clear();
    named_.clear();
    for (const zt::ParsedArgument& arg : command.args) {
        if (arg.query) {
            error = "host commands take no query";
            return false;
        }
        if (arg.name.empty()) {
            positional_.push_back(arg.value);
        } else if (!named_.emplace(arg.name, arg.value).second) {
            error = "argument " + arg.name + " given twice";
            return false;
        }
    }
    return true;
}

std::string Arguments::named(const std::string& name, const std::string& fallback) const
{
    auto it = named_.find(name);
    return it == named_.end() ? fallback : it->second;
}

std::string Arguments::unknownName(const std::vector<std::string>& known) const
{
    for (const auto& entry : named_) {
        if (std::find(known.begin(), known.end(), entry.first) == known.end())
            return entry.first;
    }
    return "";
}

bool Arguments::toInt(const std::string& text, int& out)
{
    const char* end = text.data() + text.size();
    auto res = std::from_chars(text.data(), end, out);
    return !text.empty() && res.ec == std::errc() && res.ptr == end;
}

bool Arguments::toCode(const std::string& text, unsigned& out)
{
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* begin = text.data() + (hex ? 2 : 0);
    const char* end = text.data() + text.size();
    auto res = std::from_chars(begin, end, out, hex ? 16 : 10);
    return begin != end && res.ec == std::errc() && res.ptr == end;
}

bool Arguments::toDouble(const std::string& text, double& out)
{
    const char* end = text.data() + text.size();
    auto res = std::from_chars(text.data(), end, out);
    return !text.empty() && res.ec == std::errc() && res.ptr == end;
}

Item* Arguments::item(Scene* scene, const std::string& name)
{
    return scene ? scene->findItem(name) : nullptr;
}

} // namespace zolt::headless
