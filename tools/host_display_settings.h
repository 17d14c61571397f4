// The desktop settings a bare X display lacks, given by the host before a plug-in builds its
// editor. As a plug-in's copy of the framework makes its desktop (at its editor's first look
// and feel), it asks the display's settings manager for a theme name and a window scale; on a
// display without one (the virtual display the tests run on) it forks `gsettings` instead. The
// plug-in's own message thread runs by then, and the forked copy allocates before its exec:
// under the address sanitizer it can wait for ever on an allocator lock that thread held at
// the fork, a process nobody ends. With the settings there, no copy of the framework forks.
//
// A process claims the settings selection (its own display connection, kept open while it
// lives) only where no one owns it, and never replaces an owner. A test run keeps one owner for
// its whole length (holdDisplaySettings, which the tests' CTest fixture starts): its processes
// start and end in any order, and one whose desktop reads the settings after their owner,
// another test process, has ended would find none and fork. Ours are the owner windows that
// carry _TRELVIK_HOST_SETTINGS; the property goes with its window, so a window id the server
// hands out again is never taken for ours.
// Loads libX11 at run time; does nothing without a display.
// Threads: provideDisplaySettings on the message thread (the one that opens editors);
// holdDisplaySettings on the main thread of a process of its own.
#pragma once

#include <functional>

// Claims the settings for this process where no one owns them; cheap to call before every
// editor.
void provideDisplaySettings();

// Holds the settings for as long as endFd (a pid file descriptor, or -1 for none) is not
// readable: claims them where no one owns them, and where another process of ours owns them,
// claims them once that one has ended. Calls ready once: true while it holds or waits, false
// when there is nothing to hold (no display, or a settings manager that is not ours owns the
// settings), and then returns at once. A manager that takes the settings over later ends the
// hold too. Ends the process if the display goes away (Xlib's own handling).
void holdDisplaySettings (int endFd, const std::function<void (bool holding)>& ready);
