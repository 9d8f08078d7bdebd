#include "SignalStop.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>

namespace pvx::pack {

namespace {

// The new files being written. Never destroyed: a signal may come while static objects
// are destroyed.
struct Record
{
    std::mutex mutex;
    std::set<std::string> paths;
    bool stopping = false;
};

Record& record()
{
    static Record* instance = new Record();
    return *instance;
}

// Makes the new file under the lock and records it: a file is either recorded before a
// stop removes the recorded ones, or never made.
int createRecorded(const char* path, mode_t mode, std::string& temporary)
{
    Record& files = record();
    std::lock_guard<std::mutex> lock(files.mutex);
    if (files.stopping)
    {
        errno = ECANCELED;
        return -1;
    }
    const int fd = filewrite::createBeside(path, mode, temporary);
    if (fd >= 0)
        files.paths.insert(temporary);
    return fd;
}

void forgetRecorded(const std::string& temporary)
{
    Record& files = record();
    std::lock_guard<std::mutex> lock(files.mutex);
    files.paths.erase(temporary);
}

void removeRecorded()
{
    Record& files = record();
    std::lock_guard<std::mutex> lock(files.mutex);
    files.stopping = true;
    for (const std::string& path : files.paths)
        ::unlink(path.c_str());
    files.paths.clear();
}

// Waits for one of the signals, removes the files being written and ends the process by
// that signal.
void waitForSignal(sigset_t signals)
{
    int signal = -1;
    while (signal < 0)
        signal = ::sigwaitinfo(&signals, nullptr); // < 0: interrupted
    removeRecorded();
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

bool stopOnSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    bool any = false;
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
    {
        struct sigaction current{};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
        {
            sigaddset(&signals, signal);
            any = true;
        }
    }
    sigset_t previous;
    if (!any || ::pthread_sigmask(SIG_BLOCK, &signals, &previous) != 0)
        return false;
    try
    {
        std::thread(waitForSignal, signals).detach();
    }
    catch (const std::system_error&)
    {
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        return false;
    }
    return true;
}

filewrite::Temporaries temporariesRemovedOnSignals()
{
    return {&createRecorded, &forgetRecorded};
}

} // namespace pvx::pack
