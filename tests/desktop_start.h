// The test program's own desktop (the framework's), made once before the first test, right
// after this process claims the display's settings where no one owns them
// (tools/host_display_settings.h): the framework asks for the theme and the scale as it makes
// its desktop, and forks a probe where no owner answers. The forks of that moment are counted.
// A copy of this program started with ANOTHER_CLAIM_FIRST set first runs a further copy of
// itself, which claims the settings as every test process does and ends, between its own claim
// and its desktop: the order in which a parallel run can start and end its processes.
// Threads: the main thread, once, before the first test (the store guard calls it).
#pragma once

#include <string>
#include <vector>

extern const char* const ANOTHER_CLAIM_FIRST;   // an environment variable

void startTestDesktop();
int desktopStartForks();

// A copy of this program that runs no case: it claims the settings as every test process
// does, makes its desktop and ends.
std::vector<std::string> claimingCopyCommand();
