#pragma once
// Replacing a file with a new one written whole beside it (images, scene files, the
// configuration file): filewrite::replaceFileWith with the host's own new files.

#include <functional>

namespace zolt::host {

// filewrite::replaceFileWith through CreateFileBeside: the new file, "<path>.XXXXXX", is
// removed when a signal stops the host. The caller has refused a path with a zero byte.
bool ReplaceFileWith(const char* path, const std::function<bool(int fd)>& write);

} // namespace zolt::host
