// Turns the display's vertical blanks into the editor's acting frames: an 8 ms gate keeps
// fast monitors from ticking more often than about 120 times a second, a divisor brings
// monitors above 60 Hz back towards 60 acting frames, and the "Refresh rate" setting
// slows them further by 2, 4, 8 or 16. Pure bookkeeping with the clock passed in.
// Message thread (the editor's frame tick).
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// The editor's millisecond clock for the gate and the pointer-activity timeout. Monotonic:
// a wall clock set back would stall the 8 ms gate.
inline int64_t frameClockMs()
{
    return (int64_t) juce::Time::getMillisecondCounterHiRes();
}

struct TFRAME_PACER
{
    uint32_t frame_count = 0;        // callbacks that passed the 8 ms gate
    int32_t speed_divisor = 1;       // 1, 2, 4, 8 or 16 from the refresh-rate setting
    int32_t frame_divisor = 1;       // monitor rate / 60 above 60 Hz, else 1
    int64_t last_tick_ms = 0;        // wall-clock ms of the last callback that passed the gate
    int32_t monitor_refresh_hz = 30; // measured once by the editor's first paint
    int32_t frame_rate_base_hz = 60;

    // One vertical-blank callback at nowMs with the store's refresh rate (1..5; any other
    // value acts as 1). True when the frame acts.
    bool tick (int64_t nowMs, int32_t refreshRate) noexcept;

    static int32_t speedDivisorFor (int32_t refreshRate) noexcept;
};
