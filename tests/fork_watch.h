// Every fork of this process, whichever copy of the framework or library makes it: counted from
// the start of the process, and, while a test asks, each forked copy kept from running anything
// (a child stopped before its program, as one waiting on a lock another thread held at the fork).
// The handlers are registered once, as the process starts: they cannot be removed again.
// Threads: any thread; the handlers run in the thread that forks, and in the copy.
#pragma once

// Forks since the process started.
int forksSoFar();

// While one lives, a copy forked by any thread waits until it is killed, before fork returns
// in it.
class THOLD_FORKED_COPIES
{
public:
    THOLD_FORKED_COPIES();
    ~THOLD_FORKED_COPIES();
    THOLD_FORKED_COPIES (const THOLD_FORKED_COPIES&) = delete;
    THOLD_FORKED_COPIES& operator= (const THOLD_FORKED_COPIES&) = delete;
};
