// Reading a trace back from its newest sample: the views that show "the last n samples"
// (the correlation meter, the VU meter) walk back from TSpectrum::trace_index. The one
// home of the wrap, so no reader can leave the trace whatever the sweep or the count.
// Pure functions; any thread (the traces themselves are read without a lock, docs/threads.md).
#pragma once

#include "engine/store_records.h"

#include <cmath>
#include <cstdint>

// The length a reader wraps at: the sweep truncated and held to 1..TRACE_LENGTH. A sweep
// longer than the trace keeps its tail on the trace's last sample (block capture), so
// wrapping at the trace length reads every stored sample and nothing beyond.
inline int32_t traceReadLength (double sweepSamples) noexcept
{
    if (! (sweepSamples >= 1.0))   // NaN too
        return 1;
    if (sweepSamples >= (double) TRACE_LENGTH)
        return TRACE_LENGTH;
    return (int32_t) sweepSamples;
}

// The ring index of the sample `back` steps before `newest` (0 = newest itself) in a
// sweep of `length` samples (held to 1.. as above): always inside 0 .. length - 1, for any
// newest, any count (several turns of the sweep included) and a negative count too.
inline int32_t traceIndexBack (int32_t newest, int64_t back, int32_t length) noexcept
{
    const int64_t n = length < 1 ? 1 : (length > TRACE_LENGTH ? TRACE_LENGTH : length);
    const int64_t r = ((int64_t) newest - back) % n;
    return (int32_t) (r < 0 ? r + n : r);
}
