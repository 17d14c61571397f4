/*
 * Counts the vertical blanks that pass the 8 ms gate and lets every (monitor divisor × speed
 * divisor)th counted one act.
 */
#include "editor/frame_pacer.h"

int32_t TFRAME_PACER::speedDivisorFor (int32_t refreshRate) noexcept
{
    switch (refreshRate)
    {
        case 2: return 2;
        case 3: return 4;
        case 4: return 8;
        case 5: return 16;
        default: return 1;
    }
}

bool TFRAME_PACER::tick (int64_t nowMs, int32_t refreshRate) noexcept
{
    if (nowMs - last_tick_ms < 8)
        return false;

    last_tick_ms = nowMs;
    frame_divisor = monitor_refresh_hz > 60 ? monitor_refresh_hz / frame_rate_base_hz : 1;
    ++frame_count;
    speed_divisor = speedDivisorFor (refreshRate);

    // For example, 144 Hz gives 144 / 60 = 2 and refresh rate 3 gives 4, so every = 8 and only the
    // counts 8, 16, 24 and so on act.
    const uint32_t every = (uint32_t) (frame_divisor > 0 ? frame_divisor : 1) * (uint32_t) speed_divisor;
    return frame_count % every == 0;
}
