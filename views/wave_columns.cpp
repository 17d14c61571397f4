// Min/max columns of the waveform kept between paints; see views/wave_columns.h.
#include "views/wave_columns.h"

#include "engine/relaxed.h"
#include "engine/trace_marks.h"

static_assert (TRACE_MARK_SPAN >= 1024, "a column (at most 1024 samples) spans two write counts at most");

TMIN_MAX scanMinMax (const float* samples, int count) noexcept
{
    float low = relaxedLoad (samples[0]), high = low;
    int j = 1;
   #if defined (__SSE2__)
    if (count >= 4)
    {
        // Four lanes that each start from the first sample; min/max take the kept value on
        // a tie or a NaN just as the scan one at a time does, and reading a sample twice
        // changes nothing, so the last four are read as one overlapping load.
        __m128 lows = _mm_set1_ps (low), highs = lows;
        for (j = 0; j + 4 <= count; j += 4)
        {
            const __m128 v = relaxedLoad4 (samples + j);
            lows = _mm_min_ps (v, lows);
            highs = _mm_max_ps (v, highs);
        }
        if (j < count)
        {
            const __m128 v = relaxedLoad4 (samples + count - 4);
            lows = _mm_min_ps (v, lows);
            highs = _mm_max_ps (v, highs);
        }
        alignas (16) float l[4], h[4];
        _mm_store_ps (l, lows);
        _mm_store_ps (h, highs);
        for (int k = 0; k < 4; ++k)
        {
            low = l[k] < low ? l[k] : low;
            high = h[k] > high ? h[k] : high;
        }
        return { low, high };
    }
   #endif
    for (; j < count; ++j)
    {
        const float v = relaxedLoad (samples[j]);
        low = v < low ? v : low;
        high = v > high ? v : high;
    }
    return { low, high };
}

bool WAVE_COLUMNS::select (int traceBlock, int channel, double origin, double samplesPerPixel, int count, int width)
{
    current = nullptr;
    if (traceBlock < 0 || traceBlock >= TRACE_BLOCKS || channel < 0 || channel >= TRACE_CHANNELS || width <= 0 || count <= 0)
        return false;
    block = traceBlock;
    auto& t = traces[traceBlock * TRACE_CHANNELS + channel];
    if (t.epoch == 0 || t.origin != origin || t.samples_per_pixel != samplesPerPixel || t.count != count)
    {
        t.origin = origin;
        t.samples_per_pixel = samplesPerPixel;
        t.count = count;
        if (++t.epoch == 0)
            t.epoch = 1;
    }
    if ((int) t.columns.size() < width)
        t.columns.resize ((size_t) width);
    current = &t;
    return true;
}

TMIN_MAX WAVE_COLUMNS::column (const float* trace, const TTRACE_MARKS& marks, int x, int first) noexcept
{
    auto* t = current;
    if (x < 0 || x >= (int) t->columns.size())
        return scanMinMax (trace + first, t->count);

    // The counts are taken before the samples: a write after them counts again.
    const int last = first + t->count - 1;
    const uint32_t a = marks.countAt (block, first);
    const uint32_t b = marks.countAt (block, last);
    auto& c = t->columns[(size_t) x];
    if (c.epoch != t->epoch || c.first_count != a || c.last_count != b)
    {
        const auto m = scanMinMax (trace + first, t->count);
        c.low = m.low;
        c.high = m.high;
        c.first_count = a;
        c.last_count = b;
        c.epoch = t->epoch;
    }
    return { c.low, c.high };
}
