// The test program's desktop start (tests/desktop_start.h).
#include "tests/desktop_start.h"

#include "tests/child_process.h"
#include "tests/fork_watch.h"
#include "tools/host_display_settings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>

const char* const ANOTHER_CLAIM_FIRST = "TRELVIK_TEST_ANOTHER_CLAIM_FIRST";

namespace
{
// Stays -1 until startTestDesktop has run; afterwards it holds the forks counted while the desktop
// was made, such as 1 for a single probe.
int desktop_start_forks = -1;   // not started yet
constexpr int OTHER_PROCESS_TIMEOUT_MS = 120000;
}

void startTestDesktop()
{
    provideDisplaySettings();
    if (::getenv (ANOTHER_CLAIM_FIRST) != nullptr)
    {
        ::unsetenv (ANOTHER_CLAIM_FIRST);   // the other copy runs no further one
        // Waits up to two minutes for the copy to end; a failed copy is only reported, and this
        // process goes on to make its desktop.
        const auto other = runChild (claimingCopyCommand(), OTHER_PROCESS_TIMEOUT_MS);
        if (! childVerdict (other))
            std::cerr << "the other test process: " << childVerdict (other).message() << "\n" << other.output;
    }
    // The count starts here, so forks made by the settings claim or the copy's run are left out.
    const int before = forksSoFar();
    juce::Desktop::getInstance();
    desktop_start_forks = forksSoFar() - before;
}

int desktopStartForks()
{
    return desktop_start_forks;
}

std::vector<std::string> claimingCopyCommand()
{
    // The filter names no case, so the copy runs no test.
    return ownCaseCommand ("NoCase.AtAll");
}
