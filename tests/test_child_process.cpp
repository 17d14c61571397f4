// Children the tests start: each way a child can end gets its own verdict. Only an exit with 0
// and the passed line passes; a child still running or killed by a signal is never read as a
// clean exit, and no process of the child's group outlives the run.
#include "tests/child_process.h"
#include "tests/fork_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include <csignal>
#include <unistd.h>
#include <vector>

namespace
{
std::vector<std::string> shell (const std::string& script)
{
    return { "/bin/sh", "-c", script };
}

struct TENDING_CASE
{
    const char* label;
    std::vector<std::string> command;
    int timeout_ms;
    bool passes;
    std::string says;          // in the failure message
    std::string output;        // written by the child, standard output and error together
    bool leaves_process;       // its first line is the id of a process it started in the background
    bool held_before_program = false;   // the forked copy never reaches it
};
}

TEST (ChildRun, EachEndingGetsItsVerdict)
{
    const std::string passed = std::string ("echo '") + ONE_CASE_PASSED + "'";
    const std::string passedOutput = std::string (ONE_CASE_PASSED) + "\n";
    const TENDING_CASE cases[] = {
        { "exits 0 with the passed line", shell (passed + "; echo oops >&2"), 20000, true, "",
          passedOutput + "oops\n", false },
        { "exits 0 without it", shell ("echo '[  PASSED  ] 0 tests.'"), 20000, false,
          "without the line", "[  PASSED  ] 0 tests.\n", false },
        { "the line only as part of another", shell ("echo 'x" + std::string (ONE_CASE_PASSED) + "'"), 20000, false,
          "without the line", "x" + passedOutput, false },
        { "exits 1 after the line", shell (passed + "; exit 1"), 20000, false, "exited with 1", passedOutput, false },
        { "killed by a signal after the line", shell (passed + "; kill -KILL $$"), 20000, false,
          "killed by signal 9", passedOutput, false },
        { "ended by a signal it could catch", shell (passed + "; kill -TERM $$"), 20000, false,
          "killed by signal 15", passedOutput, false },
        { "still running at the deadline", shell (passed + "; exec sleep 60"), 300, false,
          "still running at the deadline", passedOutput, false },
        { "at the deadline with a process of its own", shell ("sleep 60 & echo $!; " + passed + "; exec sleep 60"), 300,
          false, "still running at the deadline", "", true },
        { "passes but leaves a process holding its output", shell ("sleep 60 & echo $!; " + passed), 20000, true, "",
          "", true },
        { "stopped before its program", shell (passed), 300, false, "still running at the deadline", "", false, true },
        { "no such program", { "/nonexistent/trelvik_child" }, 20000, false, "could not start", "", false },
        { "no program at all", {}, 20000, false, "could not start", "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        std::optional<THOLD_FORKED_COPIES> held;
        if (c.held_before_program)
            held.emplace();
        const auto run = runChild (c.command, c.timeout_ms);
        held.reset();
        const auto verdict = childVerdict (run, ONE_CASE_PASSED);
        EXPECT_EQ ((bool) verdict, c.passes) << verdict.message();
        EXPECT_NE (std::string (verdict.message()).find (c.says), std::string::npos) << verdict.message();
        if (! c.output.empty())
            EXPECT_EQ (run.output, c.output);
        if (c.leaves_process)
        {
            const long left = std::atol (run.output.c_str());
            ASSERT_GT (left, 0) << run.output;
            EXPECT_TRUE (endsSoon (left)) << "process " << left << " outlived the run";
        }
    }
}

// The same verdict on this program's own output, as a case rerun in a process of its own
// gives it: one case that passes, and a filter that matches none.
TEST (ChildRun, OneCaseOfThisProgram)
{
    const struct
    {
        const char* name;
        bool passes;
    } cases[] = {
        { "ChildRun.EachEndingGetsItsVerdict", true },
        { "ChildRun.NoSuchCase", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto run = runChild (ownCaseCommand (c.name), 120000);
        const auto verdict = childVerdict (run, ONE_CASE_PASSED);
        EXPECT_EQ ((bool) verdict, c.passes) << verdict.message() << "\n" << run.output;
        EXPECT_TRUE (childVerdict (run)) << "the program itself ended well either way";
    }
}

// Children this process started and left: the running one is killed and named, the ended one
// (a zombie) reaped; afterwards neither is there.
TEST (ChildRun, LeftChildrenAreEndedAndReaped)
{
    const struct
    {
        const char* program;
        bool running;
    } cases[] = { { "/bin/sleep", true }, { "/bin/true", false } };

    std::vector<long> pids;
    for (const auto& c : cases)
    {
        const pid_t pid = ::fork();
        if (pid == 0)
        {
            ::execl (c.program, c.program, "60", (char*) nullptr);
            ::_exit (127);
        }
        ASSERT_GT (pid, 0);
        pids.push_back (pid);
    }
    // The ended one is a zombie once it has run.
    for (int i = 0; i < 500 && isRunning (pids[1]); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    ASSERT_TRUE (isRunning (pids[0]));

    const auto left = endLeftChildren();
    ASSERT_EQ (left.size(), 1u);
    EXPECT_EQ (left[0].pid, pids[0]);
    EXPECT_EQ (left[0].name, "sleep");
    for (const auto pid : pids)
        EXPECT_EQ (::kill ((pid_t) pid, 0), -1) << pid << " was not reaped";
}
