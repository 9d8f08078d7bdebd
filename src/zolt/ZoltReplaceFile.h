#pragma once
// Replacing a file of the user's (presets) with a new one written whole beside it, by the
// same rules as the host's own saves (filewrite::replaceFileWith): a failed or interrupted
// save leaves the old file as it was, a new file is an ordinary one (0666 less the umask),
// and the file written keeps the owner, group, mode and access list of the file it
// replaces, or the save is refused.

#include <functional>
#include <string>

// filewrite::replaceFileWith with the new file made by CreateTempFileIn in the target's
// folder ("zoltpvxXXXXXX" and the target's extension), so that it is recorded with the
// plug-in's temporary files and removed when the host is stopped. A path with a zero
// byte, a symbolic link, anything else that is not a regular file, a file the host may not
// write and one whose owner, group or list the new file could not keep are refused
// (filewrite::replaceFileWith). True, or false with errno set and the reason to report in
// `reason` when given.
bool ReplaceUserFile(const std::string& path, const std::function<bool(int fd)>& write, std::string* reason = nullptr);
