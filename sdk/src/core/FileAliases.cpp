/*
 * Maps alias names to folders and expands paths that start with an alias and a colon into a path
 * in that folder.
 */
#include "zolt/core/FileAliases.h"

namespace zolt {

bool FileAliases::set(const std::string& alias, const std::string& folder)
{
    if (!isName(alias) || folder.empty())
        return false;
    folders_[alias] = folder;
    return true;
}

bool FileAliases::resolve(const std::string& text, std::string& out) const
{
    size_t colon = text.find(':');
    if (colon == std::string::npos)
        return false;
    // The key looked up includes the colon, e.g. "tex:" for "tex:a/b.png".
    auto it = folders_.find(text.substr(0, colon + 1));
    if (it == folders_.end())
        return false;
    std::string folder = it->second;
    std::string rest = text.substr(colon + 1);
    // Leading slashes in the rest are dropped, so "tex:/a" and "tex:a" give the same path.
    while (!rest.empty() && rest.front() == '/')
        rest.erase(rest.begin());
    if (!rest.empty()) {
        // Trailing slashes are trimmed except a lone "/", so folder "/x/" with rest "a" gives
        // "/x/a"; "tex:" with no rest gives the folder unchanged.
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        folder += '/';
        folder += rest;
    }
    out = folder;
    return true;
}

} // namespace zolt
