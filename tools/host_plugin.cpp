// What the two formats' hosts share: the transport's movement and the code as text.
#include "tools/host_plugin.h"

#include <cmath>

// Every field is set, so advanceTransport moves both the sample time and the beat position from
// the first block on.
THOST_TRANSPORT runningTransport (double tempo)
{
    THOST_TRANSPORT transport;
    transport.playing = true;
    transport.tempo = tempo;
    transport.time_in_samples = 0;
    transport.ppq_position = 0.0;
    return transport;
}

void advanceTransport (THOST_TRANSPORT& transport, int numSamples, double sampleRate)
{
    // A zero or negative block count changes nothing.
    if (! transport.playing.value_or (false) || numSamples <= 0)
        return;

    if (transport.time_in_samples)
        *transport.time_in_samples += numSamples;

    // Seconds times beats per second: 480 samples at 48000 Hz and 120 bpm add 0.01 × 2 = 0.02
    // quarter notes.
    if (transport.ppq_position && transport.tempo && sampleRate > 0.0)
        *transport.ppq_position += (double) numSamples / sampleRate * *transport.tempo / 60.0;
}

bool HOST_PLUGIN::takeProcessingValues (double sampleRate, int maximumBlockSize)
{
    // The negated test also refuses NaN, which fails every comparison; isfinite refuses infinity.
    if (! (sampleRate > 0.0 && std::isfinite (sampleRate)) || maximumBlockSize <= 0)
        return false;
    sample_rate = sampleRate;
    max_block = maximumBlockSize;
    return true;
}

bool HOST_PLUGIN::fitsPreparedBlock (int numChannels, int numSamples) const
{
    return prepared && numSamples >= 0 && numSamples <= max_block
        && numChannels >= 0 && numChannels <= MAX_CHANNELS;
}

bool HOST_PLUGIN::askWhileReleased (const std::function<bool()>& ask)
{
    // Read before release runs, so the restart depends on how things stood before the question; it
    // reuses the stored rate and largest block.
    const bool wasPrepared = prepared;
    release();
    const bool answer = ask();
    if (wasPrepared)
        prepare (sample_rate, max_block);
    return answer;
}

juce::String fourCharacterCode (uint32_t code)
{
    juce::String text;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        // Bytes go from the most significant down, one character each; a byte outside printable
        // ASCII (32 to 126), such as 0x01, shows as '?'.
        const auto c = (char) ((code >> shift) & 0xFFu);
        text << juce::String::charToString ((juce::juce_wchar) (unsigned char) (c >= 32 && c < 127 ? c : '?'));
    }
    return text;
}
