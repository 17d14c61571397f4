// A program the tests start and wait for: how it ended (exit code, signal, or killed at the
// deadline) and everything it wrote. The framework's ChildProcess cannot tell these apart: it
// reads a child still running, or one killed by a signal, as exit code 0.
// The child runs in a process group of its own and dies with the thread that started it; once
// it has ended, whatever is left of its group (a process it forked) is killed too, and the
// child is always reaped: a run leaves no process behind, whatever its outcome.
// Threads: any thread; each call blocks until its child has ended or been killed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct TCHILD_RUN
{
    std::string start_error;   // not empty: the program could not be started
    bool exited = false;       // it ended by itself, with exit_code
    int exit_code = -1;
    int signal = 0;            // the signal that ended it, when it did not exit
    bool timed_out = false;    // still running at the deadline: killed with its group
    std::string output;        // standard output and error, as written
};

// Runs command[0] (a path; no search) with the arguments after it and the current
// environment, reading its output until it ends or timeoutMs have passed.
TCHILD_RUN runChild (const std::vector<std::string>& command, int timeoutMs);

// Success only for a child that exited with 0 and, when passedLine is given, printed that
// line whole. Otherwise the failure says which: not started, killed at the deadline, the
// signal, the exit code, or the missing line.
::testing::AssertionResult childVerdict (const TCHILD_RUN& run, const std::string& passedLine = {});

// This test program running one case ("Suite.Name") alone, and the line GoogleTest prints at
// the end when that one case passed (a filter that matches nothing prints "0 tests").
std::vector<std::string> ownCaseCommand (const std::string& caseName);
extern const char* const ONE_CASE_PASSED;
extern const char* const ONE_CASE_SKIPPED;

// This process's children that are still running, each killed and reaped, and every ended one
// reaped too. A process that forks and gives up waiting (the framework's settings probes
// do, after 200 ms) leaves its child to whoever ends it; the store guard calls this after
// every test, so that no such child outlives the test that started it.
struct TLEFT_CHILD
{
    long pid = 0;
    std::string name;   // as /proc shows it: a forked copy that never ran its program bears ours
};
std::vector<TLEFT_CHILD> endLeftChildren();

// Neither running nor stopped: gone, or a zombie whose parent has yet to reap it. Any process,
// not only this one's children.
bool isRunning (long pid);
// A killed process ends as soon as the kernel delivers the signal, not at once: true once it
// has, within five seconds.
bool endsSoon (long pid);
