// The WAV bounce: the visible range of the trace the view shows, written as a 32-bit float
// WAV file at the current sample rate, 1 channel for the modes L and R, 2 (left, right)
// for the others. The samples are taken at the click, before the file is asked for, so the
// file holds the sweep that was on screen. The file chooser (TOOLBAR::bounceToWav) is a
// thin shell; these functions plan, copy, write and remember the result, so the rules are
// tested without a window. Message thread.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

struct TSOUND_STORE;
struct DATA_MANAGER;

struct TBOUNCE_PLAN
{
    int channels = 2;       // 1 for L and R
    int block = 0;          // trace block: 0 the sum, 1 + p the selected position in sound view
    int first_channel = 0;  // trace channel of file channel 0 (1 for R); channel 1 is the right
    int start = 0;          // trace index of the first sample
    int samples = 0;        // 0 .. 959999
    double sample_rate = 44100.0;
};

// What a bounce of the current view writes.
TBOUNCE_PLAN planBounce (const TSOUND_STORE& store);

// The planned samples; a trace index outside the trace reads as 0.
juce::AudioBuffer<float> copyBounceSamples (const TSOUND_STORE& store, const TBOUNCE_PLAN& plan);

// The buffer as the bytes of a 32-bit float WAV file; empty when no writer can be made.
juce::MemoryBlock encodeBounce (const juce::AudioBuffer<float>& buffer, double sampleRate);

// Writes the encoded buffer whole or not at all (writeWholeFile), replacing whatever the
// file held. False, with the reason, when nothing could be encoded or the write failed or
// fell short; the old file is then kept as it was.
bool writeBounceFile (const juce::File& file, const juce::AudioBuffer<float>& buffer,
                      double sampleRate, juce::String& error);

// What a bounce took at the click: its plan and the planned samples.
struct TBOUNCE_TAKE
{
    TBOUNCE_PLAN plan;
    juce::AudioBuffer<float> samples;
};

TBOUNCE_TAKE takeBounce (const TSOUND_STORE& store);

// Writes what was taken to the chosen file. On success the store's last folder and the
// record's last bounce path follow the file; on failure both keep their values and the
// console says why (level 1). Returns whether the file was written.
bool writeBounce (TSOUND_STORE& store, DATA_MANAGER& record, const TBOUNCE_TAKE& take, const juce::File& file);

// Takes and writes at once.
bool bounceToFile (TSOUND_STORE& store, DATA_MANAGER& record, const juce::File& file);
