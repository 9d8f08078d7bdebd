#include "ModuleEvents.h"


namespace testmodule {

namespace {

std::string& events()
{
    static std::string text;
    return text;
}

} // namespace

void Record(const std::string& line)
{
    events() += line;
    events() += '\n';
}

} // namespace testmodule

// Every recorded line, each ended by a newline.
extern "C" __attribute__((visibility("default"))) const char* testmodule_Events()
{
    return testmodule::events().c_str();
}

extern "C" __attribute__((visibility("default"))) void testmodule_ClearEvents()
{
    testmodule::events().clear();
}
