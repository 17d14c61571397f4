// Every test leaves the process as it found it. The test program runs its cases one after
// another in one process (on its own, in a debugger or an IDE's runner) as well as each in a
// process of its own (ctest); TSTORE_GUARD, a GoogleTest listener that tests/test_main.cpp
// registers once, makes both the same. Before each test it takes what the process-wide state
// holds; after the test (its fixture and everything the test built are gone by then) it puts
// that back:
// - the store's settings, positions, records and requests, and the process-wide variables
//   beside it (FFT and spectrogram settings and their tables, meter, menu and view state),
//   by value; positions a test claimed are free again and no position points at a record
//   that no longer exists;
// - what the store records (traces, analyser curves, spectrogram pixels, loudness meters)
//   as a fresh store holds it: zero;
// - HOME: every test finds the process's private HOME empty and pointed at (fixture.h),
//   and the log undecided, so its first line decides afresh as in a new process;
// - nothing left modal. A window left on the desktop, a processor left alive or a child
//   process still running fails the test: the guard cannot put those back (the child is
//   killed and reaped, so that it does not outlive the run).
// The store itself is made before the first test, in that private HOME, so a case sees the
// same store whether it runs alone or after others; so is the framework's desktop
// (tests/desktop_start.h).
// Threads: GoogleTest calls it on the main thread (the message thread), between tests, when
// no thread a test started runs any more.
#pragma once

#include <gtest/gtest.h>

#include <memory>

// A case that measures the whole process (its resident memory) must be the first case of its
// process, as under ctest. Anywhere else it runs itself again in a process of its own (its
// outcome there becomes this case's) and answers true; the caller then returns at once.
bool rerunInOwnProcess();

class TSTORE_GUARD : public ::testing::EmptyTestEventListener
{
public:
    TSTORE_GUARD();
    ~TSTORE_GUARD() override;

    void OnTestProgramStart (const ::testing::UnitTest&) override;
    void OnTestStart (const ::testing::TestInfo&) override;
    void OnTestEnd (const ::testing::TestInfo&) override;

private:
    struct TSAVED;
    std::unique_ptr<TSAVED> saved;
};
