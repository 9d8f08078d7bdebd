#pragma once
// What gives a file its access (its owner, group, mode and access list) carried over to the
// new file that replaces it, or the reason why it cannot be.

#include <sys/stat.h>

#include <string>

#include "filewrite/FileWrite.h"

namespace filewrite::detail {

// "the new file cannot keep the file's " `what` ": ", the system's text for `error` (which it
// leaves in errno) and `whoMay`, who may replace such a file where that helps.
std::string accessNotKept(const std::string& what, int error, const std::string& whoMay = "");

// Why a process that is not the superuser cannot give a new file beside `path` the owner or
// the group of the regular file `target` there, or "" when it can or when the group need not
// be kept, granting nothing beyond others (the replacement still refuses what the system then
// refuses); `error` gets EPERM with a refusal, else 0. The owner and group are named as the
// system names them, with the number. For refusedTarget: nothing is made.
std::string ownershipRefusal(const std::string& path, const struct stat& target, int& error);

// Gives the new file `fd` the owner and group of the old file (`old`, at `path`) where they
// differ (a group that grants nothing beyond others, which the process may not give, is left
// as the new file has it), then its mode (best effort, through temporaries.setMode), then its
// access list, and takes from it a list it took from its folder when the old file has none.
// "" when done, else the reason (accessNotKept) with errno set.
std::string keepAccess(int fd, const char* path, const struct stat& old, const Temporaries& temporaries);

// Gives the written new file `fd` the old file's whole mode again where the write changed it
// from `beforeWrite`: the system clears the set-user-id and set-group-id bits of a file that
// a process without the privilege to keep them writes. Best effort, as keepAccess's mode.
void keepModeAfterWrite(int fd, mode_t beforeWrite, const struct stat& old, const Temporaries& temporaries);

} // namespace filewrite::detail
