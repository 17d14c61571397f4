// Shared set-up of the benchmarks.
#pragma once

#include <juce_core/juce_core.h>
#include <cstdlib>

// Points HOME at a private folder once per process, so the user's default preset, skin
// and log never change what is measured. Call before the first store use.
inline void moveHomeForBench()
{
    static const bool moved = [] {
        auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("trelvik_bench_home");
        home.createDirectory();
        return ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1) == 0;
    }();
    juce::ignoreUnused (moved);
}
