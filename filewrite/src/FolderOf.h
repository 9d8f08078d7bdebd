#pragma once
// The folder that holds a path, for the calls that look at or flush it.

#include <string>

namespace filewrite::detail {

// The folder part of `path`: "." for a bare name, "/" for a name in the root.
inline std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace filewrite::detail
