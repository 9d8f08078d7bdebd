#pragma once
// Replacing a file with a new one written whole beside it (images, scene files, the
// configuration file): filewrite::replaceFileWith with the host's own new files.

#include <functional>
#include <string>

namespace zolt::host {

// filewrite::replaceFileWith through CreateFileBeside: the new file, "<path>.XXXXXX", is
// removed when a signal stops the host. A path with a zero byte, a symbolic link and
// anything else that is not a regular file are refused (filewrite::refusedTarget). True,
// or false with errno set and the reason to report in `reason` when given.
bool ReplaceFileWith(const std::string& path, const std::function<bool(int fd)>& write, std::string* reason = nullptr);

} // namespace zolt::host
