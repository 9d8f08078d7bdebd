#pragma once

// Runs a program as a child process and collects what it prints, for tests of command-line tools.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "UserIds.h"

struct ProcessResult
{
    int exitCode = -1; // -1 when the process did not exit normally (a crash)
    std::string out;
    std::string err;
};

struct ProcessOptions
{
    std::string workingDirectory; // empty: the test's own
    long fileSizeLimit = -1;      // bytes a file may grow to; -1: no limit (writes past it fail with EFBIG)
    unsigned timeLimit = 0;       // seconds after which SIGALRM ends the process (a hang fails); 0: none
    std::optional<UserIds> user;  // runs as this user (needs the superuser; exit 125 when refused); empty: the test's
};

namespace run_process_detail
{
inline std::string slurp(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
} // namespace run_process_detail

// Runs program with the arguments, no standard input, and waits for it.
inline ProcessResult runProcess(const std::string& program, const std::vector<std::string>& arguments,
                                const ProcessOptions& options = {})
{
    char outTemplate[] = "/tmp/run_process_out_XXXXXX";
    char errTemplate[] = "/tmp/run_process_err_XXXXXX";
    const int outFd = mkstemp(outTemplate);
    const int errFd = mkstemp(errTemplate);
    ProcessResult result;
    if (outFd < 0 || errFd < 0)
        return result;
    // What the child prints on its error output when it cannot become the process asked for,
    // before it ends with 125 (the user), 126 (the working folder) or 127 (the program).
    const std::string notUser =
        "cannot take the ids of uid " + std::to_string(options.user ? options.user->uid : 0) + ": ";
    const std::string notFolder = "cannot enter " + options.workingDirectory + ": ";
    const std::string notProgram = "cannot run " + program + ": ";
    // The child writes the prepared text and the system's without allocating: a fork of a
    // process with threads may not take the allocator's lock.
    const auto fail = [](const std::string& what, int code) {
        const char* why = strerror(errno);
        [[maybe_unused]] ssize_t written = write(2, what.data(), what.size());
        written = write(2, why, strlen(why));
        written = write(2, "\n", 1);
        _exit(code);
    };
    const pid_t child = fork();
    if (child == 0)
    {
        const int nullFd = open("/dev/null", O_RDONLY);
        dup2(nullFd, 0);
        dup2(outFd, 1);
        dup2(errFd, 2);
        if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0)
            fail(notFolder, 126);
        if (options.fileSizeLimit >= 0)
        {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{rlim_t(options.fileSizeLimit), rlim_t(options.fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (options.timeLimit > 0)
            alarm(options.timeLimit);
        if (options.user && !becomeUser(*options.user))
            fail(notUser, 125);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        fail(notProgram, 127);
    }
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    close(outFd);
    close(errFd);
    result.out = run_process_detail::slurp(outTemplate);
    result.err = run_process_detail::slurp(errTemplate);
    unlink(outTemplate);
    unlink(errTemplate);
    if (child > 0 && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}
