// The desktop settings a bare X display lacks, given by the host before a plug-in builds its
// editor. As a plug-in's copy of the framework makes its desktop (at its editor's first look
// and feel), it asks the display's settings manager for a theme name and a window scale; on a
// display without one (the virtual display the tests run on) it forks `gsettings` instead. The
// plug-in's own message thread runs by then, and the forked copy allocates before its exec:
// under the address sanitizer it can wait for ever on an allocator lock that thread held at
// the fork, a process nobody ends. With the settings there, no copy of the framework forks.
//
// The host owns the settings selection while it lives (its own display connection, kept open),
// only where no real settings manager owns it: a desktop's manager is never replaced; another
// host process's settings are taken over, so the owner is this process while its plug-in looks.
// Loads libX11 at run time; does nothing without a display.
// Threads: the message thread (the one that opens editors).
#pragma once

// Claims or re-claims the settings for this process where the rules above allow; cheap to
// call before every editor.
void provideDisplaySettings();
