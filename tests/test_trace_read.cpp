// Reading a trace back from its newest sample, as both meters do: every sweep, every count
// and every newest index stay inside the trace.
#include <gtest/gtest.h>

#include "engine/trace_read.h"

#include <cmath>
#include <limits>

TEST (VuMeterAndCorrolometerTraceRead, LengthIsTheSweepHeldToTheTrace)
{
    struct Case { double sweep; int32_t length; };
    for (const auto& c : { Case { 16384.0, 16384 }, Case { 1000.7, 1000 }, Case { 0.0, 1 }, Case { -5.0, 1 },
                           Case { 0.4, 1 }, Case { std::nan (""), 1 }, Case { 960000.0, 960000 },
                           Case { 2.0e6, 960000 }, Case { std::numeric_limits<double>::infinity(), 960000 } })
        EXPECT_EQ (traceReadLength (c.sweep), c.length) << c.sweep;
}

TEST (VuMeterAndCorrolometerTraceRead, IndexBackStaysInside)
{
    struct Case { int32_t newest; int64_t back; int32_t length; int32_t index; };
    const Case cases[] = {
        { 10, 0, 100, 10 },
        { 10, 3, 100, 7 },
        { 2, 3, 100, 99 },                       // wraps at the sweep, not at the trace
        { 2, 8192, 100, 10 },                    // a count far beyond the sweep
        { 5, 7, 1, 0 },                          // a sweep of one sample
        { 959999, 1, 960000, 959998 },
        { 0, 1, 960000, 959999 },
        { 959999, 0, 1000, 999 },                // a newest index left from a longer sweep
        { -3, 0, 100, 97 },                      // a newest index that is no index
        { std::numeric_limits<int32_t>::min(), 5, 960000, (int32_t) (((int64_t) std::numeric_limits<int32_t>::min() - 5) % 960000 + 960000) },
        { 10, -2, 100, 12 },
        { 10, 0, 0, 0 },                         // a length that is none: one sample
        { 10, 0, 5000000, 10 },
    };
    for (const auto& c : cases)
    {
        const int32_t index = traceIndexBack (c.newest, c.back, c.length);
        EXPECT_EQ (index, c.index) << c.newest << " " << c.back << " " << c.length;
        EXPECT_GE (index, 0);
        EXPECT_LT (index, TRACE_LENGTH);
    }
}
