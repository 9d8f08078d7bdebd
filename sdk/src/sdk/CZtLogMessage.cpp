/*
 * Sends one log entry to the current host's log under the subsystem name given at construction.
 */
#include "zolt/sdk/CZtLogMessage.h"

#include "zolt/core/Host.h"

CZtLogMessage::CZtLogMessage(const char* subsystem) : subsystem_(subsystem ? subsystem : "")
{
}

ZtResult CZtLogMessage::Message(unsigned type, const char* title, const char* description, const char* subText)
{
    zolt::Host* host = zolt::Host::current();
    // Without a current host nothing is logged and the call fails.
    if (!host)
        return ZTRC_FAILED;
    zolt::LogEntry entry;
    entry.type = type;
    // The text is the title, followed by ": description" when the description is non-empty; title
    // "Load" with description "no file" gives "Load: no file".
    entry.text = title ? title : "";
    if (description && *description) {
        entry.text += ": ";
        entry.text += description;
    }
    if (subText && *subText) {
        zolt::LogEntry sub;
        // Non-empty sub-text goes into one sub-entry of type 1, whatever the type of the main
        // entry.
        sub.type = 1;
        sub.text = subText;
        entry.subEntries.push_back(std::move(sub));
    }
    return host->log().add(subsystem_, std::move(entry));
}
