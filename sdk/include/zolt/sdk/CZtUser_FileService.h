#pragma once
// The file service: path aliases.

#include <string>

#include "zolt/ZtResult.h"

class CZtUser_FileService {
public:
    bool test() const;
    // Resolves a text that starts with a path alias ("kit_ParvexPlugin:..." ) to a
    // local path; ZTRC_NOTFOUND, and path untouched, when no alias matches.
    ZtResult ToLocalAlias(const char* alias, std::string& path) const;
};
