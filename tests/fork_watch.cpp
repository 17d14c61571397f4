// Counting and holding forks (tests/fork_watch.h).
#include "tests/fork_watch.h"

#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

#include <atomic>

namespace
{
std::atomic<int> forks { 0 };
std::atomic<bool> holding { false };
std::atomic<pid_t> forking { 0 };

void countFork()
{
    forks.fetch_add (1);
    forking.store (::getpid());
}

// A held copy dies with the process that forked it, should that end before it kills the copy.
void holdCopy()
{
    if (! holding.load())
        return;
    ::prctl (PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != forking.load())
        ::_exit (127);
    for (;;)
        ::pause();
}

const int registered = ::pthread_atfork (&countFork, nullptr, &holdCopy);
} // namespace

int forksSoFar()
{
    (void) registered;
    return forks.load();
}

THOLD_FORKED_COPIES::THOLD_FORKED_COPIES() { holding.store (true); }
THOLD_FORKED_COPIES::~THOLD_FORKED_COPIES() { holding.store (false); }
