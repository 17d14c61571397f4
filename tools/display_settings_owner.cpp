// One owner of the display's settings for a whole test run (tools/host_display_settings.h):
// the tests' CTest fixture starts it before the first test and stops it after the last, so
// that every test process finds the same owner, alive until the run ends.
//   trelvik_display_settings start FOLDER   starts the owner in the background; returns once
//                                           it holds the settings, or found nothing to hold
//   trelvik_display_settings stop FOLDER    ends that owner; returns once it has ended
// FOLDER keeps the owner's process id, one record per display and run. A run is the program
// that ran `start` and `stop` (one ctest process starts both), known by its process id and its
// start time, so that a process id used again by a later run never finds an older record. Two
// runs of one build folder on one display may overlap, and where one run's `start` found the
// settings owned and recorded nothing, a record named by the display alone would be the other
// run's: its `stop` would end the owner in the middle of that run. `stop` also removes the
// records of runs that have ended without one (their owners ended with them). The owner also
// ends with the program that ran `start` (ctest, should it end without the cleanup) and with
// the display. Single-threaded; the owner is a forked copy of `start`.
#include "tools/host_display_settings.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int START_TIMEOUT_MS = 10000;
constexpr int STOP_TIMEOUT_MS = 10000;

// When the process started, in clock ticks since boot, or 0 when there is none. "pid (name)
// state ppid ...": the name may hold spaces and parentheses, and the start time is the 20th
// field after it.
unsigned long long startTime (pid_t pid)
{
    std::ifstream stat ("/proc/" + std::to_string (pid) + "/stat");
    std::string line;
    if (! std::getline (stat, line) || line.rfind (')') == std::string::npos)
        return 0;
    std::istringstream fields (line.substr (line.rfind (')') + 1));
    std::string field;
    for (int i = 0; i < 20 && fields >> field; ++i)
        ;
    return fields ? std::strtoull (field.c_str(), nullptr, 10) : 0;
}

// The records of this display: each run's name follows this.
std::string recordPrefix()
{
    std::string display = ::getenv ("DISPLAY") != nullptr ? ::getenv ("DISPLAY") : "";
    for (auto& c : display)
        if (! std::isalnum ((unsigned char) c))
            c = '_';
    return "display_settings_owner" + display + ".run";
}

// The record's file name for the run of this process id and start time.
std::string recordName (pid_t runner, unsigned long long started)
{
    return recordPrefix() + std::to_string (runner) + "-" + std::to_string (started) + ".pid";
}

// The record of the run that ran this program.
std::string recordPath (const std::string& folder)
{
    const pid_t runner = ::getppid();
    return folder + "/" + recordName (runner, startTime (runner));
}

// Removes the records of this display whose run has ended: no `stop` of theirs will come, and
// their owners ended with them. A run that still runs keeps its record, whatever it holds.
void removeEndedRuns (const std::string& folder)
{
    const auto prefix = recordPrefix();
    DIR* records = ::opendir (folder.c_str());
    if (records == nullptr)
        return;
    while (const auto* entry = ::readdir (records))
    {
        const std::string name = entry->d_name;
        if (name.compare (0, prefix.size(), prefix) != 0)
            continue;
        const auto runner = (pid_t) std::strtol (name.c_str() + prefix.size(), nullptr, 10);
        const auto started = runner > 0 ? startTime (runner) : 0;
        if (started == 0 || name != recordName (runner, started))
            std::remove ((folder + "/" + name).c_str());
    }
    ::closedir (records);
}

std::string executable (pid_t pid)
{
    char path[PATH_MAX];
    const auto link = "/proc/" + std::to_string (pid) + "/exe";
    const auto length = ::readlink (link.c_str(), path, sizeof path - 1);
    return length > 0 ? std::string (path, (size_t) length) : std::string();
}

// Running and this program: a process id used again by something else is left alone. A
// process that has ended has no executable any more, even before it is reaped.
bool isOwnerProcess (pid_t pid)
{
    const auto self = executable (::getpid());
    return pid > 0 && ! self.empty() && executable (pid) == self;
}

pid_t recordedOwner (const std::string& record)
{
    std::ifstream in (record);
    long pid = 0;
    return (in >> pid) ? (pid_t) pid : 0;
}

// Nothing of the program that ran `start`: ctest reads a test's output until every copy of it
// is closed, so the owner keeps none of its files open.
void detach (const std::vector<int>& keep)
{
    ::setsid();
    const int null = ::open ("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd)
        ::dup2 (null, fd);
    std::vector<int> open;
    if (DIR* fds = ::opendir ("/proc/self/fd"))
    {
        while (const auto* entry = ::readdir (fds))
            if (std::isdigit ((unsigned char) entry->d_name[0]))
                open.push_back (std::atoi (entry->d_name));
        ::closedir (fds);
    }
    for (const int fd : open)
        if (fd > 2 && std::find (keep.begin(), keep.end(), fd) == keep.end())
            ::close (fd);
}

int start (const std::string& folder)
{
    if (::getenv ("DISPLAY") == nullptr)
    {
        std::puts ("no display: no settings to hold");
        return 0;
    }
    // The program that ran us: the owner ends with it. Without pid descriptors, only when
    // stopped or with the display.
    const int runner = (int) ::syscall (SYS_pidfd_open, ::getppid(), 0);
    int answer[2];
    if (::pipe2 (answer, O_CLOEXEC) != 0)
    {
        std::perror ("pipe");
        return 1;
    }
    std::fflush (stdout);
    const pid_t owner = ::fork();
    if (owner == 0)
    {
        ::close (answer[0]);
        detach ({ answer[1], runner });
        holdDisplaySettings (runner, [&] (bool holding)
        {
            const char said = holding ? 'h' : 'n';
            [[maybe_unused]] const auto written = ::write (answer[1], &said, 1);
            ::close (answer[1]);
        });
        ::_exit (0);   // its record stays: `stop` looks whether the process is still this program
    }
    ::close (answer[1]);
    if (owner < 0)
    {
        std::perror ("fork");
        return 1;
    }

    pollfd said { answer[0], POLLIN, 0 };
    char holding = 0;
    const bool answered = ::poll (&said, 1, START_TIMEOUT_MS) == 1 && ::read (answer[0], &holding, 1) == 1;
    ::close (answer[0]);
    if (! answered)
    {
        ::kill (owner, SIGKILL);
        std::printf ("the owner (process %d) did not answer: ended\n", (int) owner);
        return 1;
    }
    if (holding != 'h')
    {
        std::printf ("nothing to hold on %s: a settings manager owns the settings, or the display did not open\n",
                     ::getenv ("DISPLAY"));
        return 0;
    }
    std::ofstream (recordPath (folder)) << owner << "\n";
    std::printf ("process %d keeps the settings of %s owned for the run\n", (int) owner, ::getenv ("DISPLAY"));
    return 0;
}

int stop (const std::string& folder)
{
    const auto record = recordPath (folder);
    const pid_t owner = recordedOwner (record);
    std::remove (record.c_str());
    removeEndedRuns (folder);
    if (! isOwnerProcess (owner))
    {
        std::puts ("no owner running");
        return 0;
    }
    ::kill (owner, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (STOP_TIMEOUT_MS);
    while (isOwnerProcess (owner) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    if (isOwnerProcess (owner))
    {
        ::kill (owner, SIGKILL);
        std::printf ("process %d did not end: killed\n", (int) owner);
        return 1;
    }
    std::printf ("process %d ended\n", (int) owner);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const std::string command = argc == 3 ? argv[1] : "";
    if (command == "start")
        return start (argv[2]);
    if (command == "stop")
        return stop (argv[2]);
    std::fprintf (stderr, "usage: %s start|stop FOLDER\n", argv[0]);
    return 2;
}
