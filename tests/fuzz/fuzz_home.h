// The fuzz targets' private HOME: set before anything else, so that no default preset, skin
// or log of the machine takes part in a run. Main thread, before the framework starts.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

inline juce::File makePrivateFuzzHome()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("trelvik_fuzz_home_", "", false);
    folder.createDirectory();
    ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    ::unsetenv ("XDG_CONFIG_HOME");
    return folder;
}
