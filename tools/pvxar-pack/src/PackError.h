#pragma once

#include <stdexcept>
#include <string>

namespace pvx::pack {

// A problem in the input files; the message names the file and what is wrong.
class PackError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace pvx::pack
