#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pvx::pack {

// The whole file; throws InputPathError "PATH: reason" with the system's reason when it is
// missing, unreadable or a folder.
std::string readInputFile(const std::string& path);

// Throws InputPathError when the output path names the same file as one of the inputs (also
// through another name of it: a link or a relative path).
void refuseOutputOverInputs(const std::string& outputPath, const std::vector<std::string>& inputPaths);

// Writes the bytes to a new file beside path and renames it over path
// (filewrite::replaceFileWith: "<path>.XXXXXX", with the owner, group, mode and access
// list of the file it replaces, removed when a signal stops the packer), so that a failed
// write leaves the old file as it was. A symbolic link, anything else that is not a regular
// file, a file the packer may not write at path and one whose owner, group or list the new
// file could not keep is refused and left as it was (filewrite::replaceFileWith). Throws
// PackError "PATH: reason" on failure.
void writeFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace pvx::pack
