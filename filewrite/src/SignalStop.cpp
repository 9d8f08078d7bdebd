#include "filewrite/SignalStop.h"

#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <system_error>
#include <thread>

namespace filewrite {

namespace {

// Waits for one of the signals, runs the cleanup and ends the process by that signal.
void waitForSignal(sigset_t signals, void (*cleanup)())
{
    int signal = -1;
    while (signal < 0)
        signal = ::sigwaitinfo(&signals, nullptr); // < 0: interrupted
    cleanup();
    // Raised on this thread, which alone takes it now, with the default action.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::_exit(128 + signal);
}

} // namespace

bool stopOnSignals(void (*cleanup)())
{
    sigset_t signals;
    sigemptyset(&signals);
    bool any = false;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
            sigaddset(&signals, signal);
            any = true;
        }
    }
    sigset_t previous;
    if (!any || ::pthread_sigmask(SIG_BLOCK, &signals, &previous) != 0)
        return false;
    try {
        std::thread(waitForSignal, signals, cleanup).detach();
    } catch (const std::system_error&) {
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        return false;
    }
    return true;
}

} // namespace filewrite
