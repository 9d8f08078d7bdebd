#include "SignalStop.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "zolt/server/Module.h"

namespace zolt::headless {

namespace {

// The pipe from the handler to the thread: -1 while no SignalStop exists. The handler
// writes the signal's number, the destructor a 0 to end the thread. A lock-free atomic,
// so the handler may read it while the destructor clears it.
std::atomic<int> gWakeFd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads gWakeFd");

void onSignal(int signal)
{
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    const int fd = gWakeFd.load();
    if (fd >= 0)
        (void)!::write(fd, &number, 1);
    errno = savedErrno;
}

int gPipe[2] = {-1, -1};

} // namespace

SignalStop::SignalStop()
{
    if (::pipe2(gPipe, O_CLOEXEC) != 0)
        return; // without the pipe the signals keep their default action
    gWakeFd.store(gPipe[1]);
    thread_ = std::thread([this] { waitForSignal(); });
    for (int i = 0; i < 3; ++i) {
        struct sigaction current {};
        if (::sigaction(Signals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        handled_[i] = ::sigaction(Signals[i], &action, &previous_[i]) == 0;
    }
}

SignalStop::~SignalStop()
{
    for (int i = 0; i < 3; ++i)
        if (handled_[i])
            ::sigaction(Signals[i], &previous_[i], nullptr);
    gWakeFd.store(-1);
    if (!thread_.joinable())
        return;
    const unsigned char quit = 0;
    while (::write(gPipe[1], &quit, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
    ::close(gPipe[0]);
    ::close(gPipe[1]);
}

void SignalStop::waitForSignal()
{
    unsigned char number = 0;
    for (;;) {
        const ssize_t got = ::read(gPipe[0], &number, 1);
        if (got == 1)
            break;
        if (got < 0 && errno == EINTR)
            continue;
        return; // the pipe is gone: nothing to wait for
    }
    if (number == 0)
        return;
    zt::RunInterruptCleanup();
    // Ends the process as the signal would have: the default action, raised on this
    // thread (the only one that certainly does not block it).
    const int signal = number;
    ::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

} // namespace zolt::headless
