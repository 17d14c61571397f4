// What the two meters of the right panel read: the trace block of the shown position (or
// of the sum), its newest index and the plot colour, chosen by the view the same way for
// both. Samples are read back through traceIndexBack, so a read never leaves the trace.
// Message thread (the meters' paint); the traces are read while audio threads write them.
#pragma once

#include "engine/relaxed.h"
#include "engine/trace_read.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstdint>

struct TSOUND_STORE;

// Channels of a trace block, as the meters name them.
enum TMETER_CHANNEL : int
{
    METER_LEFT = 0,
    METER_RIGHT = 1,
    METER_MID = 2,
    METER_SIDE = 3
};

// The largest magnitude a meter takes from a trace: 80 dB above full scale, far beyond
// every scale the meters draw, and small enough that sums of squares stay numbers.
constexpr float METER_SAMPLE_LIMIT = 1.0e4f;

struct TMETER_SOURCE
{
    const float* channels[4] = { nullptr, nullptr, nullptr, nullptr };   // L, R, M, S
    int32_t newest = 0;     // the analyser's trace_index
    int32_t length = 1;     // the sweep, held to 1..TRACE_LENGTH
    juce::Colour colour;    // the plot colour

    // Sample `back` steps before the newest (0 = newest) of one channel. A value that is no
    // number reads as silence and a huge one is held to METER_SAMPLE_LIMIT, tested in
    // floating point, so no meter value and no pixel position can become NaN or overflow.
    float sample (int channel, int64_t back) const noexcept
    {
        const float x = relaxedLoad (channels[channel & 3][traceIndexBack (newest, back, length)]);
        if (! std::isfinite (x))
            return 0.0f;
        return x > METER_SAMPLE_LIMIT ? METER_SAMPLE_LIMIT : (x < -METER_SAMPLE_LIMIT ? -METER_SAMPLE_LIMIT : x);
    }
};

// The source for the store's current view: one position (TVIEW::is_sound) reads block
// 1 + selected position, its analyser's newest index and the position's stroke colour;
// every other view reads the sum (block 0, the sum analyser, " Sum stroke").
TMETER_SOURCE meterSource (const TSOUND_STORE& store);
