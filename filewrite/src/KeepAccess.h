#pragma once
// What gives a file its access (its owner, group, mode and access list) carried over to the
// new file that replaces it, or the reason why it cannot be.

#include <sys/stat.h>

#include <string>

#include "filewrite/FileWrite.h"

namespace filewrite::detail {

// "the new file cannot keep the file's " `what` ": " and the system's text for `error`, which
// it leaves in errno.
std::string accessNotKept(const std::string& what, int error);

// Why a process that is not the superuser cannot give a new file beside `path` the owner or
// the group of the regular file `target` there, or "" when it can (the replacement still
// refuses what the system then refuses); `error` gets EPERM with a refusal, else 0. For
// refusedTarget: nothing is made.
std::string ownershipRefusal(const std::string& path, const struct stat& target, int& error);

// Gives the new file `fd` the owner and group of the old file (`old`, at `path`) where they
// differ, then its mode (best effort, through temporaries.setMode), then its access list,
// and takes from it a list it took from its folder when the old file has none. "" when done,
// else the reason (accessNotKept) with errno set.
std::string keepAccess(int fd, const char* path, const struct stat& old, const Temporaries& temporaries);

} // namespace filewrite::detail
