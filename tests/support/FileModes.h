#pragma once

// File modes for tests of writers that replace a file: a mode setter that records what it sees
// (and may refuse, as a file system without chmod does), the mode of a file, and modes as octal
// text.

#include <sys/stat.h>

#include <cerrno>
#include <sstream>
#include <string>
#include <vector>

// What the mode setter saw: the new file's mode before the change, and the mode asked.
struct ModeCalls {
    std::vector<mode_t> before;
    std::vector<mode_t> asked;
    bool refuse = false;  // fail as a file system that refuses chmod does
};
inline ModeCalls calls;

inline int recordingModeSetter(int fd, mode_t mode)
{
    struct stat status {};
    ::fstat(fd, &status);
    calls.before.push_back(status.st_mode & 07777);
    calls.asked.push_back(mode);
    if (calls.refuse) {
        errno = EPERM;
        return -1;
    }
    return ::fchmod(fd, mode);
}

// The permission bits of the file, or 07777 when it does not exist.
inline mode_t modeOf(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 07777;
}

inline std::string octal(mode_t mode)
{
    std::ostringstream text;
    text << std::oct << mode;
    return text.str();
}
