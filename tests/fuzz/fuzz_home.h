// The fuzz targets' private HOME: set before anything else, so that no default preset, skin
// or log of the machine takes part in a run. Named by the process that made it and removed
// when that process exits (a run ends by exit, without the targets' own clean-up). A run that
// ends otherwise (a crash found, Ctrl-C: libFuzzer then leaves by _Exit, which skips the exit
// handlers) leaves its folder behind; the next run's start-up removes every such folder whose
// process is gone. Main thread, before the framework starts.
#pragma once

#include <juce_core/juce_core.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace fuzz_home_detail
{
constexpr const char* PREFIX = "trelvik_fuzz_home_";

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

// The folders of runs whose process has ended. A process of another user answers EPERM: it
// runs, and its folder stays.
inline void removeFoldersOfEndedRuns (const juce::File& temp)
{
    for (const auto& folder : temp.findChildFiles (juce::File::findDirectories, false, juce::String (PREFIX) + "*"))
    {
        const auto pid = folder.getFileName().fromFirstOccurrenceOf (PREFIX, false, false);
        if (! pid.containsOnly ("0123456789") || pid.isEmpty())
            continue;
        if (::kill ((pid_t) pid.getLargeIntValue(), 0) != 0 && errno == ESRCH)
            folder.deleteRecursively();
    }
}
}

inline juce::File makePrivateFuzzHome()
{
    using namespace fuzz_home_detail;
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    removeFoldersOfEndedRuns (temp);

    // One of an ended process with this id is not ours to keep.
    const auto folder = temp.getChildFile (PREFIX + juce::String ((juce::int64) ::getpid()));
    folder.deleteRecursively();
    folder.createDirectory();
    ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    ::unsetenv ("XDG_CONFIG_HOME");

    // Registered after the path's own construction, so it runs before that is destroyed.
    auto& path = folderPath();
    const bool first = path.empty();
    path = folder.getFullPathName().toStdString();
    if (first)
        std::atexit (removeFolder);
    return folder;
}
