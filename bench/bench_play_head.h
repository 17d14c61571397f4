// A host's transport for the benchmarks that play audio through processors: always
// playing at 120 bpm, at the sample time the rig advances.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

struct TBENCH_HEAD : juce::AudioPlayHead
{
    double rate = 48000.0;
    juce::int64 time = 0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (120.0);
        info.setTimeInSamples (time);
        info.setPpqPosition ((double) time / rate * 2.0);
        return info;
    }
};
