/*
 * Implements the log source: both its format and version names are "Parvex". Error and Info each
 * pass their entry type, the text "parvex", the source and the message to Message.
 */
#include "ParvexLog.h"

namespace {

constexpr unsigned kErrorEntry = 0x80000007u;
constexpr unsigned kInfoEntry = 1u;

} // namespace

ParvexLog::ParvexLog() : CZtLogMessage("vdl-pvx")
{
}

const char* ParvexLog::GetFormat()
{
    return "Parvex";
}

const char* ParvexLog::GetVersion()
{
    return "Parvex";
}

void ParvexLog::Error(const std::string& message, const std::string& source)
{
    Message(kErrorEntry, "parvex", source.c_str(), message.c_str());
}

void ParvexLog::Info(const std::string& message, const std::string& source)
{
    Message(kInfoEntry, "parvex", source.c_str(), message.c_str());
}
