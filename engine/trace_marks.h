// Write counts of the traces, per block and per stretch of TRACE_MARK_SPAN samples, so that a
// view that keeps something it worked out from a trace (the waveform's min/max columns) knows
// when to work it out again without reading the samples. Every writer of a trace counts the
// stretches it wrote after writing them (block capture on audio threads, the clears on the
// message thread); a reader takes the count before it reads the samples and keeps it beside
// its result: a different count later means the stretch was written since (a write under way
// while it read bumps the count after it, so a torn read is read again next time).
// Counts only grow (wrapping after 2^32 writes of one stretch); see docs/threads.md.
#pragma once

#include "engine/store_records.h"

#include <atomic>
#include <cstdint>

constexpr int TRACE_MARK_SPAN = 1024;   // samples per count
constexpr int TRACE_MARK_COUNT = (TRACE_LENGTH + TRACE_MARK_SPAN - 1) / TRACE_MARK_SPAN;

struct TTRACE_MARKS
{
    // Any thread that wrote samples at .. at + n - 1 (every channel) of `block`; indices
    // outside the trace are ignored. Never blocks.
    void wrote (int block, int at, int n) noexcept
    {
        if (block < 0 || block >= TRACE_BLOCKS || n <= 0)
            return;
        const int first = at < 0 ? 0 : at / TRACE_MARK_SPAN;
        const int end = at + n > TRACE_LENGTH ? TRACE_LENGTH : at + n;
        if (end <= 0)
            return;
        const int last = (end - 1) / TRACE_MARK_SPAN;
        for (int m = first; m <= last; ++m)
            counts[block][m].fetch_add (1, std::memory_order_release);
    }

    // Any thread: the count of the stretch holding sample `index` of `block` (0 outside).
    uint32_t countAt (int block, int index) const noexcept
    {
        if (block < 0 || block >= TRACE_BLOCKS || index < 0 || index >= TRACE_LENGTH)
            return 0;
        return counts[block][index / TRACE_MARK_SPAN].load (std::memory_order_acquire);
    }

    std::atomic<uint32_t> counts[TRACE_BLOCKS][TRACE_MARK_COUNT] = {};
};
