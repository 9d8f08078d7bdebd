#include "zolt/ZoltTempFiles.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

std::string GetTempName(const char* extension)
{
    return GetTempNameIn("/tmp", extension);
}

std::string GetTempNameIn(const std::string& folder, const char* extension)
{
    const std::string suffix = std::string(".") + (extension ? extension : "");
    std::string pattern = folder + "/zoltpvxXXXXXX" + suffix;
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemps(name.data(), static_cast<int>(suffix.size()));
    if (fd < 0)
        return {};
    ::close(fd);
    return std::string(name.data());
}

int DeleteTempFile(const char* path)
{
    if (!path)
        return -1;
    return ::unlink(path) == 0 ? 0 : -1;
}
