// The fuzz targets' private HOME: set before anything else, so that no default preset, skin
// or log of the machine takes part in a run, and removed when the process exits (a run ends
// by exit, without the targets' own clean-up). Main thread, before the framework starts.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz_home_detail
{
inline std::string& folderPath()
{
    static std::string path;
    return path;
}

inline void removeFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all (folderPath(), ignored);
}
}

inline juce::File makePrivateFuzzHome()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("trelvik_fuzz_home_", "", false);
    folder.createDirectory();
    ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    ::unsetenv ("XDG_CONFIG_HOME");

    // Registered after the path's own construction, so it runs before that is destroyed.
    auto& path = fuzz_home_detail::folderPath();
    const bool first = path.empty();
    path = folder.getFullPathName().toStdString();
    if (first)
        std::atexit (fuzz_home_detail::removeFolder);
    return folder;
}
