// Starting, watching and reaping a child (tests/child_process.h).
#include "tests/child_process.h"

#include <cerrno>
#include <chrono>
#include <fstream>
#include <climits>
#include <cstdlib>
#include <csignal>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

const char* const ONE_CASE_PASSED = "[  PASSED  ] 1 test.";
const char* const ONE_CASE_SKIPPED = "[  SKIPPED ] 1 test, listed below:";

namespace
{
using TCLOCK = std::chrono::steady_clock;

void closeBoth (int (&fds)[2])
{
    ::close (fds[0]);
    ::close (fds[1]);
}

int millisecondsUntil (TCLOCK::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - TCLOCK::now()).count();
    return left <= 0 ? 0 : (int) std::min<long long> (left, INT_MAX);
}

// Everything the child needs is made before the fork: between fork and exec the copy makes
// system calls only. Another thread of this process may hold a lock at the fork (the
// allocator's, under the address sanitizer) that the copy would otherwise wait on for ever.
pid_t startChild (const std::vector<std::string>& command, int outputWrite, TCLOCK::time_point deadline,
                  std::string& error)
{
    if (command.empty() || command[0].empty())
    {
        error = "no program given";
        return -1;
    }
    std::vector<char*> argv;
    for (auto& argument : command)
        argv.push_back (const_cast<char*> (argument.c_str()));
    argv.push_back (nullptr);

    const int input = ::open ("/dev/null", O_RDONLY | O_CLOEXEC);
    int report[2];   // the exec's errno when it fails; closed unread when it succeeds
    if (input < 0 || ::pipe2 (report, O_CLOEXEC) != 0)
    {
        error = std::string ("no pipe: ") + std::strerror (errno);
        if (input >= 0)
            ::close (input);
        return -1;
    }
    sigset_t all_open;
    sigemptyset (&all_open);
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::setpgid (0, 0);
        ::prctl (PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit (127);
        ::sigprocmask (SIG_SETMASK, &all_open, nullptr);
        ::dup2 (input, STDIN_FILENO);
        ::dup2 (outputWrite, STDOUT_FILENO);
        ::dup2 (outputWrite, STDERR_FILENO);
        ::execv (argv[0], argv.data());
        const int failure = errno;
        [[maybe_unused]] const auto written = ::write (report[1], &failure, sizeof failure);
        ::_exit (127);
    }
    ::close (input);
    ::close (report[1]);
    if (pid < 0)
    {
        error = std::string ("fork failed: ") + std::strerror (errno);
        ::close (report[0]);
        return -1;
    }
    // Here as well as in the child, so that the group exists whichever runs first.
    ::setpgid (pid, pid);

    // A copy that never reaches its program keeps the report open, and so does any copy another
    // thread forks meanwhile: past the deadline the caller finds the child running and kills it.
    int failure = 0;
    ssize_t got = -1;
    for (;;)
    {
        pollfd reported { report[0], POLLIN, 0 };
        const int ready = ::poll (&reported, 1, millisecondsUntil (deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 1)
            while ((got = ::read (report[0], &failure, sizeof failure)) < 0 && errno == EINTR)
                ;
        break;
    }
    ::close (report[0]);
    if (got == (ssize_t) sizeof failure)
    {
        error = command[0] + ": " + std::strerror (failure);
        while (::waitpid (pid, nullptr, 0) < 0 && errno == EINTR)
            ;
        return -1;
    }
    return pid;
}

// True once the child has ended; it stays unreaped (a zombie), so its process group id
// cannot be taken by another process before the group is killed.
bool hasEnded (pid_t pid)
{
    siginfo_t info {};
    return ::waitid (P_PID, (id_t) pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

bool hasLine (const std::string& text, const std::string& line)
{
    size_t start = 0;
    while (start <= text.size())
    {
        auto end = text.find ('\n', start);
        if (end == std::string::npos)
            end = text.size();
        auto length = end - start;
        if (length > 0 && text[start + length - 1] == '\r')
            --length;
        if (text.compare (start, length, line) == 0 && length == line.size())
            return true;
        start = end + 1;
    }
    return false;
}
}

TCHILD_RUN runChild (const std::vector<std::string>& command, int timeoutMs)
{
    TCHILD_RUN run;
    int output[2];
    if (::pipe2 (output, O_CLOEXEC) != 0)
    {
        run.start_error = std::string ("no pipe: ") + std::strerror (errno);
        return run;
    }
    const auto deadline = TCLOCK::now() + std::chrono::milliseconds (timeoutMs);
    const pid_t pid = startChild (command, output[1], deadline, run.start_error);
    ::close (output[1]);
    if (pid < 0)
    {
        ::close (output[0]);
        return run;
    }

    // Read while it runs. Once it has ended, what it wrote is in the pipe: read that and stop,
    // even if a process it left behind still holds the pipe open.
    bool ended = false, open = true;
    char buffer[4096];
    while (! (ended && ! open))
    {
        const int left = millisecondsUntil (deadline);
        if (left == 0)
            break;
        ended = ended || hasEnded (pid);
        if (! open)
        {
            ::poll (nullptr, 0, std::min (left, 10));
            continue;
        }
        pollfd readable { output[0], POLLIN, 0 };
        const int ready = ::poll (&readable, 1, ended ? 0 : std::min (left, 20));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
        {
            open = ! ended && ready == 0;
            continue;
        }
        const auto got = ::read (output[0], buffer, sizeof buffer);
        if (got > 0)
            run.output.append (buffer, (size_t) got);
        else if (got == 0 || errno != EINTR)
            open = false;
    }
    ::close (output[0]);

    ended = ended || hasEnded (pid);
    run.timed_out = ! ended;
    ::kill (-pid, SIGKILL);   // its group: the child when it outlived the deadline, and what it left
    ::kill (pid, SIGKILL);
    int status = 0;
    while (::waitpid (pid, &status, 0) < 0 && errno == EINTR)
        ;
    if (! run.timed_out && WIFEXITED (status))
    {
        run.exited = true;
        run.exit_code = WEXITSTATUS (status);
    }
    else if (! run.timed_out && WIFSIGNALED (status))
    {
        run.signal = WTERMSIG (status);
    }
    return run;
}

::testing::AssertionResult childVerdict (const TCHILD_RUN& run, const std::string& passedLine)
{
    if (! run.start_error.empty())
        return ::testing::AssertionFailure() << "could not start " << run.start_error;
    if (run.timed_out)
        return ::testing::AssertionFailure() << "still running at the deadline, killed";
    if (run.signal != 0)
        return ::testing::AssertionFailure() << "killed by signal " << run.signal << " (" << ::strsignal (run.signal) << ")";
    if (! run.exited || run.exit_code != 0)
        return ::testing::AssertionFailure() << "exited with " << run.exit_code;
    if (! passedLine.empty() && ! hasLine (run.output, passedLine))
        return ::testing::AssertionFailure() << "exited with 0 but without the line \"" << passedLine << "\"";
    return ::testing::AssertionSuccess();
}

std::vector<std::string> ownCaseCommand (const std::string& caseName)
{
    char path[PATH_MAX];
    const auto length = ::readlink ("/proc/self/exe", path, sizeof path - 1);
    const std::string program = length > 0 ? std::string (path, (size_t) length) : std::string();
    return { program, "--gtest_filter=" + caseName, "--gtest_color=no", "--gtest_repeat=1", "--gtest_brief=0" };
}

std::vector<TLEFT_CHILD> endLeftChildren()
{
    std::vector<TLEFT_CHILD> left;
    const long self = (long) ::getpid();
    DIR* proc = ::opendir ("/proc");
    if (proc == nullptr)
        return left;
    while (const auto* entry = ::readdir (proc))
    {
        char* end = nullptr;
        const long pid = std::strtol (entry->d_name, &end, 10);
        if (pid <= 0 || *end != 0)
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        std::ifstream stat ("/proc/" + std::string (entry->d_name) + "/stat");
        std::string line;
        if (! std::getline (stat, line))
            continue;
        const auto open = line.find ('('), close = line.rfind (')');
        if (open == std::string::npos || close == std::string::npos || close + 4 > line.size())
            continue;
        const char state = line[close + 2];
        if (std::strtol (line.c_str() + close + 4, nullptr, 10) != self)
            continue;
        if (state != 'Z' && state != 'X')
        {
            left.push_back ({ pid, line.substr (open + 1, close - open - 1) });
            ::kill ((pid_t) pid, SIGKILL);
        }
        while (::waitpid ((pid_t) pid, nullptr, 0) < 0 && errno == EINTR)
            ;
    }
    ::closedir (proc);
    return left;
}

bool isRunning (long pid)
{
    std::ifstream stat ("/proc/" + std::to_string (pid) + "/stat");
    std::string line;
    if (! std::getline (stat, line))
        return false;
    const auto name_end = line.rfind (')');
    return name_end != std::string::npos && name_end + 2 < line.size() && line[name_end + 2] != 'Z'
        && line[name_end + 2] != 'X';
}

bool endsSoon (long pid)
{
    for (int i = 0; i < 500 && isRunning (pid); ++i)
        ::poll (nullptr, 0, 10);
    return ! isRunning (pid);
}
