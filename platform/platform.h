// The few facts the system needs from the operating system, in one place so that
// a Windows build can supply its own answers. Any thread except audio threads.
#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
    // The user's Documents folder; an empty File when it cannot be found (never the root).
    juce::File documentsFolder();

    // The folder "Trelvik" under the Documents folder; an empty File when there is none.
    juce::File trelvikFolder();

    // The computer's host name, empty when unknown.
    juce::String computerName();

    // A short operating-system name for the log's host line.
    juce::String operatingSystemName();

    // The host program's file name without folder and extension.
    juce::String hostProgramName();
}
