#pragma once
// The test module's record of what the host called, read by the tests through the
// exported C functions testmodule_Events and testmodule_ClearEvents.

#include <string>

namespace testmodule {

// Appends one line to the record.
void Record(const std::string& line);

} // namespace testmodule
