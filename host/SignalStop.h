#pragma once
// Stopping the headless host with SIGINT, SIGTERM or SIGHUP: the signal handler only
// wakes a thread of its own (through a pipe), which removes what must not outlive the
// process (zt::RunInterruptCleanup: half-written image files, the plug-in's temporary
// files) and then ends the process by the same signal with its default action, so that
// a shell sees the status 128 + the signal's number (130, 143, 129).

#include <csignal>
#include <thread>

namespace zolt::headless {

class SignalStop {
public:
    // Handles the three signals from here on; a signal ignored when zolt started (for
    // example SIGHUP under nohup) stays ignored.
    SignalStop();
    // Gives the signals back their earlier handling and ends the thread; a signal being
    // handled at that moment still ends the process.
    ~SignalStop();
    SignalStop(const SignalStop&) = delete;
    SignalStop& operator=(const SignalStop&) = delete;

private:
    static constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};

    void waitForSignal();

    struct sigaction previous_[3] = {};
    bool handled_[3] = {};
    std::thread thread_;
};

} // namespace zolt::headless
