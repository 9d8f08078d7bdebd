/*
 * Reads a parsed host command line into positional arguments, kept in order, and named arguments,
 * kept in a map with each name at most once. The second read overload first folds untaken names
 * back into positional path words, then checks the remaining names against the command's list. The
 * static converters parse whole texts with std::from_chars, so they are independent of the locale.
 */
#include "Arguments.h"

#include <algorithm>
#include <charconv>

#include "zolt/core/Scene.h"

namespace zolt::headless {

bool Arguments::read(const zt::ParsedCommand& command, std::string& error)
{
    // Both containers are cleared first. On failure they keep whatever was read before the
    // offending argument.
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

bool Arguments::read(const zt::ParsedCommand& command, const Takes& takes, std::string& error)
{
    zt::ParsedCommand words = command;
    for (zt::ParsedArgument& arg : words.args) {
        const bool taken = std::find(takes.names.begin(), takes.names.end(), arg.name) != takes.names.end();
        // In paths mode, a word such as keep:t.zscene whose name is not taken becomes the single
        // positional argument "keep:t.zscene". In that mode, no unknown name can remain.
        if (takes.paths && !arg.name.empty() && !taken) {
            arg.value = arg.name + ":" + arg.value;
            arg.name.clear();
        }
    }
    if (!read(words, error))
        return false;
    const std::string unknown = unknownName(takes.names);
    if (!unknown.empty()) {
        // unknownName gives the alphabetically first unknown name, because std::map keeps its keys
        // sorted.
        error = "usage: " + command.name + " takes no argument named " + unknown
            + " (a value holding ':' goes in braces: {" + unknown + ":" + named(unknown, "") + "})";
        return false;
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
    // from_chars accepts no leading blanks or '+'. "12x" fails because parsing stops before the
    // end, and values outside the range of int fail with an error code.
    return !text.empty() && res.ec == std::errc() && res.ptr == end;
}

bool Arguments::toCode(const std::string& text, unsigned& out)
{
    // A bare "0x" is too short to count as hex, so it is read as decimal and fails at 'x'.
    // "0x80000000" gives 2147483648.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* begin = text.data() + (hex ? 2 : 0);
    const char* end = text.data() + text.size();
    auto res = std::from_chars(begin, end, out, hex ? 16 : 10);
    // begin != end refuses an empty text. The unsigned parse also refuses a leading '-'.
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
