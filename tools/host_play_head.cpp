// What the play head reports: only the fields the transport knows.
#include "tools/host_play_head.h"

juce::Optional<juce::AudioPlayHead::PositionInfo> HOST_PLAY_HEAD::getPosition() const
{
    PositionInfo info;
    // Fields the transport leaves empty stay unset, so the plug-in sees them as unknown; an
    // unknown playing state reports stopped.
    info.setIsPlaying (transport.playing.value_or (false));

    if (transport.tempo)
        info.setBpm (*transport.tempo);

    if (transport.time_in_samples)
    {
        info.setTimeInSamples (*transport.time_in_samples);
        // Seconds need a positive rate: sample 96000 at 48000 Hz reports 2 seconds.
        if (sample_rate > 0.0)
            info.setTimeInSeconds ((double) *transport.time_in_samples / sample_rate);
    }

    if (transport.ppq_position)
        info.setPpqPosition (*transport.ppq_position);

    return info;
}
