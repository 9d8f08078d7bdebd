#pragma once
// How the host's saves that replace a file (images, scene files, the configuration file)
// give the new file the old file's mode and access list.

#include <sys/types.h>

#include <string>

namespace zolt {

// The call that gives the new file the old file's mode in every later save: ::fchmod,
// unless a test hands in another to see the new file before its mode changes or to make
// the change fail, as a file system that refuses it does. nullptr sets ::fchmod again.
using SavedFileModeSetter = int (*)(int fd, mode_t mode);
void setSavedFileModeSetterForTests(SavedFileModeSetter setter);

// The call that gives the new file the old file's access list (the bytes of its attribute
// "system.posix_acl_access") in every later save: ::fsetxattr, unless a test hands in another
// to make it fail, as a file system that takes no list does. nullptr sets ::fsetxattr again.
using SavedFileAccessListSetter = int (*)(int fd, const std::string& list);
void setSavedFileAccessListSetterForTests(SavedFileAccessListSetter setter);

} // namespace zolt
