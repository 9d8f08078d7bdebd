#pragma once

#include <stdexcept>
#include <string>

namespace pvx::pack {

// A problem in the input files or in writing the archive; the message names the file, the line
// where there is one, and what is wrong.
class PackError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// An input file that cannot be used as one: missing, unreadable, a folder, or also the output.
class InputPathError : public PackError
{
public:
    using PackError::PackError;
};

} // namespace pvx::pack
