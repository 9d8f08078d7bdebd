#pragma once
// Writing a whole file so that a failed write leaves the file as it was.

#include <string>

namespace zolt {
namespace Details {

// Writes text to `temporary` and renames it over `path`; on failure removes the temporary
// file and gives the system's reason (path left untouched).
bool replaceFile(const std::string& path, const std::string& temporary, const std::string& text,
    std::string& reason);

} // namespace Details
} // namespace zolt
