// The operating system's name as the log's host line writes it on Windows. Kept apart
// from platform_windows.cpp so that every build, and its tests, carry the table.
#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
    // "Windows 2000" .. "Windows 11" for the framework's Windows types, "Unknown OS" for any other.
    juce::String windowsVersionName (juce::SystemStats::OperatingSystemType type);
}
