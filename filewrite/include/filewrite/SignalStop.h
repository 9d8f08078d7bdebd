#pragma once
// Stopping a process with SIGINT, SIGTERM or SIGHUP, shared by the headless host and the
// packer. The signals are blocked in every thread and taken by a thread of their own with
// sigwaitinfo, so no code runs inside a signal handler. That thread runs the caller's
// cleanup (what must not outlive the process) and then ends the process by the same
// signal with its default action, so that a shell sees 128 + the signal's number (130,
// 143, 129).

namespace filewrite {

// Takes the three signals from here on, for the rest of the process (the thread is never
// joined: a signal that comes while the process ends still stops it that way); a signal
// ignored when the process started (SIGHUP under nohup) stays ignored. `cleanup` runs on
// that thread once a signal is taken. Call it once, before any other thread starts, so that
// every thread inherits the blocked signals. False when the signals keep their default
// action (they cannot be blocked, or all are ignored).
bool stopOnSignals(void (*cleanup)());

} // namespace filewrite
