#pragma once
// Stopping the packer with SIGINT, SIGTERM or SIGHUP while it writes the archive, as the
// headless host stops: the signals are blocked in every thread and taken by a thread of
// their own with sigwaitinfo, so no code runs inside a signal handler. That thread removes
// the new file being written beside OUTPUT and then ends the process by the same signal
// with its default action, so that a shell sees 128 + the signal's number (130, 143, 129).

#include "filewrite/FileWrite.h"

namespace pvx::pack {

// Takes the three signals from here on, for the rest of the process; a signal ignored when
// the packer started (SIGHUP under nohup) stays ignored. Call it once, before any other
// thread starts. False when the signals keep their default action (they cannot be blocked,
// or all are ignored).
bool stopOnSignals();

// Temporaries for filewrite::replaceFileWith whose new files (filewrite::createBeside) are
// recorded until they are renamed or removed, so that a signal taken as above removes
// them. Once a signal is taken no new file is made (ECANCELED).
filewrite::Temporaries temporariesRemovedOnSignals();

} // namespace pvx::pack
