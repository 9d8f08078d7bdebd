#pragma once

// Who may read and write a file, for the tests of saves that must keep it: the file's owner,
// group, mode and access list, taken with its bytes; and access lists given by setfacl.

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "FileModes.h"
#include "RunProcess.h"

// The bytes of the file's access list as the system stores them, "" when it has none.
inline std::string accessListOf(const std::string& path)
{
    char bytes[4096];
    const ssize_t size = ::lgetxattr(path.c_str(), "system.posix_acl_access", bytes, sizeof bytes);
    return size > 0 ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
}

// Gives the file (or with folderDefault the folder's default list) the entries of setfacl -m,
// "g::---,u:1:r--" for one; false when the system refuses them.
inline bool setAccessList(const std::string& path, const std::string& entries, bool folderDefault = false)
{
    std::vector<std::string> arguments = {"-m", entries, "--", path};
    if (folderDefault)
        arguments.insert(arguments.begin(), "-d");
    return runProcess("/usr/bin/setfacl", arguments).exitCode == 0;
}

struct FileAccess {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    std::string accessList; // accessListOf
    std::string text;       // the bytes the file holds

    bool operator==(const FileAccess& other) const
    {
        return std::tie(owner, group, mode, accessList, text) ==
               std::tie(other.owner, other.group, other.mode, other.accessList, other.text);
    }
};

// The file's access and bytes; an owner and group of -1 when it cannot be looked at.
inline FileAccess fileAccessOf(const std::string& path)
{
    FileAccess access;
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        access.owner = uid_t(-1);
        access.group = gid_t(-1);
        return access;
    }
    access.owner = status.st_uid;
    access.group = status.st_gid;
    access.mode = status.st_mode & 07777;
    access.accessList = accessListOf(path);
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    access.text = text.str();
    return access;
}

inline std::ostream& operator<<(std::ostream& out, const FileAccess& access)
{
    out << "owner " << access.owner << ", group " << access.group << ", mode " << octal(access.mode) << ", list";
    if (access.accessList.empty())
        out << " none";
    for (const unsigned char byte : access.accessList) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02x", byte);
        out << hex;
    }
    return out << ", " << access.text.size() << " bytes";
}
