// The minimum and maximum of each pixel column of the waveform's dense traces, kept between
// paints. A full repaint of the layers view at a few hundred samples per pixel would read
// every sample of sixteen traces again although nearly all of them are the same as at the
// last paint: a column is scanned again only when the trace's write counts
// (engine/trace_marks.h) say that a sample under it was written since, or when the mapping
// of columns to samples (zoom, sweep, width) differs from the one it was worked out for.
// Columns hold exactly what a scan of their samples gives, so the picture is the same.
// Message thread only (paint may run on the OpenGL thread under the message-manager lock).
// The storage of a trace's columns is allocated at its first use and when the layer grows
// wider, never while an audio thread could wait on it (audio threads never touch it).
#pragma once

#include "engine/store_records.h"

#include <cstdint>
#include <vector>

struct TTRACE_MARKS;

// The lowest and highest of a run of samples, read with relaxed loads (audio threads may be
// writing them), before they are made drawable. The first sample is the starting value of
// both and a NaN after it counts for nothing, as in a scan one sample at a time.
struct TMIN_MAX
{
    float low = 0.0f;
    float high = 0.0f;
};
TMIN_MAX scanMinMax (const float* samples, int count) noexcept;

struct TWAVE_COLUMN
{
    float low = 0.0f, high = 0.0f;
    uint32_t first_count = 0, last_count = 0;   // write counts of its first and last sample
    uint32_t epoch = 0;                         // the mapping it was worked out for
};

class WAVE_COLUMNS
{
public:
    // The columns of trace (block, channel) for columns that start at sample
    // trunc (origin + x x samplesPerPixel) and hold `count` samples; columns 0 .. width - 1.
    // Nothing is read here. False (nothing selected) for a trace or size that does not exist.
    bool select (int block, int channel, double origin, double samplesPerPixel, int count, int width);

    // Column x (0 .. width - 1 of the last select) whose samples are first .. first + count - 1
    // (inside the trace): kept, or scanned again when written since or never scanned. Only
    // after a select that returned true.
    TMIN_MAX column (const float* trace, const TTRACE_MARKS& marks, int x, int first) noexcept;

private:
    struct TTRACE_COLUMNS
    {
        double origin = 0.0, samples_per_pixel = 0.0;
        int count = 0;
        uint32_t epoch = 0;
        std::vector<TWAVE_COLUMN> columns;
    };
    TTRACE_COLUMNS traces[TRACE_BLOCKS * TRACE_CHANNELS];
    TTRACE_COLUMNS* current = nullptr;
    int block = 0;
};
