// Shared test fixtures. Every TEST runs in a process of its own, so a test that touches
// the store, the log or the default files first points HOME at a private temporary folder
// (before the first store or log use): no test ever reads or writes the real Documents.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <unistd.h>

struct TTEST_HOME
{
    juce::File home;       // the redirected HOME
    juce::File documents;  // HOME/Documents
    juce::File trelvik;    // HOME/Documents/Trelvik
    juce::File log;        // HOME/Documents/Trelvik/log.txt (exists only when asked for)

    // The lines the log holds so far (empty when logging is off).
    juce::StringArray logLines() const
    {
        juce::StringArray lines;
        lines.addLines (log.loadFileAsString());
        lines.removeEmptyStrings();
        return lines;
    }

    bool logHas (const juce::String& line) const { return logLines().contains (line); }
};

// Points HOME at a new temporary folder. withTrelvikFolder creates Documents/Trelvik;
// withLog also creates log.txt there, which switches the log on for this process.
inline TTEST_HOME redirectHome (bool withTrelvikFolder = true, bool withLog = true)
{
    TTEST_HOME h;
    // The process id in the name: tests run in parallel processes, and two of them must
    // never pick the same free name between one's look and its creation.
    h.home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                 .getNonexistentChildFile ("trelvik_home_" + juce::String (::getpid()) + "_", "", false);
    h.home.createDirectory();

    // Removed when the test process ends (after the store, which was made later, is gone);
    // not by a forked child of a death test, whose parent still reads the folder.
    struct TREMOVE_AT_EXIT
    {
        juce::Array<juce::File> homes;
        pid_t owner = ::getpid();
        ~TREMOVE_AT_EXIT()
        {
            if (::getpid() == owner)
                for (auto& home : homes)
                    home.deleteRecursively();
        }
    };
    static TREMOVE_AT_EXIT remove_at_exit;
    remove_at_exit.homes.add (h.home);

    ::setenv ("HOME", h.home.getFullPathName().toRawUTF8(), 1);
    ::unsetenv ("XDG_CONFIG_HOME");

    h.documents = h.home.getChildFile ("Documents");
    h.trelvik = h.documents.getChildFile ("Trelvik");
    h.log = h.trelvik.getChildFile ("log.txt");

    if (withTrelvikFolder || withLog)
        h.trelvik.createDirectory();
    if (withLog)
        h.log.create();
    return h;
}

// A play head the tests set field by field; every value is optional, as hosts deliver them.
#include <juce_audio_processors/juce_audio_processors.h>

struct TFAKE_PLAY_HEAD : juce::AudioPlayHead
{
    bool present = true;                 // false: the host reports no position at all
    bool playing = true;
    juce::Optional<double> bpm = 120.0;
    juce::Optional<juce::int64> time_in_samples;
    juce::Optional<double> ppq;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! present)
            return {};
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setBpm (bpm);
        info.setTimeInSamples (time_in_samples);
        info.setPpqPosition (ppq);
        return info;
    }

    // Rigs built one after another share the process's store: the host back at time 0 and
    // the store's transport at rest, so each rig starts recording from the beginning.
    template <typename Store>
    void startFromRest (Store& s)
    {
        time_in_samples = 0;
        ppq = 0.0;
        s.frozen = 0;
        s.keep_monitoring = 0;
        s.host_playing = 0;
        s.trace_access.clearPositions();
    }

    // Moves the host's time on by one block.
    void advance (int samples, double sampleRate)
    {
        if (time_in_samples.hasValue())
            time_in_samples = *time_in_samples + samples;
        if (ppq.hasValue() && bpm.hasValue())
            ppq = *ppq + samples / sampleRate * *bpm / 60.0;
    }
};
