#pragma once
// Stopping the headless host with SIGINT, SIGTERM or SIGHUP. The signals are blocked in
// every thread and taken by a thread of their own with sigwaitinfo, so no code runs
// inside a signal handler. That thread removes what must not outlive the process
// (zt::RunInterruptCleanup: half-written image files, the plug-in's temporary files) and
// then ends the process by the same signal with its default action, so that a shell sees
// the status 128 + the signal's number (130, 143, 129).

namespace zolt::headless {

// Takes the three signals from here on, for the rest of the process (the thread is
// never joined: a signal that comes while zolt ends still stops it that way); a signal
// ignored when zolt started (SIGHUP under nohup) stays ignored. Call it once, before any
// other thread starts, so that every thread inherits the blocked signals. False when
// the signals keep their default action (they cannot be blocked, or all are ignored).
bool StopOnSignals();

} // namespace zolt::headless
