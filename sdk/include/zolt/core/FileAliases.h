#pragma once
// Path aliases of the host: a name ending in ':' (such as "kit_ParvexPlugin:") that
// stands for a local folder.

#include <map>
#include <string>

namespace zolt {

class FileAliases {
public:
    // Whether a text can name an alias: at least one character followed by ':', its only
    // ':' (a path is matched at its first ':', so "a:b:" would name no path's alias).
    static bool isName(const std::string& alias)
    {
        return alias.size() >= 2 && alias.find(':') == alias.size() - 1;
    }
    // Sets an alias; the name must be one and the folder not empty (an empty folder would
    // make "e:etc" the root folder's "/etc"): false otherwise.
    bool set(const std::string& alias, const std::string& folder);
    // Forgets an alias; false when it was not set.
    bool remove(const std::string& alias) { return folders_.erase(alias) != 0; }
    // Resolves a text that starts with an alias: the folder followed by the rest of
    // the text (joined by one '/'). False, and out untouched, when no alias matches.
    bool resolve(const std::string& text, std::string& out) const;

private:
    std::map<std::string, std::string> folders_;
};

} // namespace zolt
