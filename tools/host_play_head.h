// The framework's play head over a THOST_TRANSPORT: what a host reports to a plug-in
// (or a test to a processor) at the start of each block. Reads the transport it is
// given each time it is asked, so the caller moves the transport between blocks.
// Threads: asked on the thread that processes; the transport is set between blocks.
#pragma once

#include "tools/host_plugin.h"

class HOST_PLAY_HEAD : public juce::AudioPlayHead
{
public:
    HOST_PLAY_HEAD (const THOST_TRANSPORT& transportToReport, double sampleRate)
        : transport (transportToReport), sample_rate (sampleRate) {}

    void setSampleRate (double sampleRate) noexcept { sample_rate = sampleRate; }

    juce::Optional<PositionInfo> getPosition() const override;

private:
    const THOST_TRANSPORT& transport;
    double sample_rate;
};
