/*
 * Tracks one drag: reset fixes its start with no movement, and each update advances the ring,
 * takes the step since the previous event, normalises it and decides from the last sixteen
 * absolute steps whether the drag is mainly horizontal.
 */
#include "views/drag_tracker.h"

#include <cstdlib>

void TDRAG_TRACKER::reset (int32_t eventX, int32_t eventY) noexcept
{
    x = prev_x = eventX;
    y = prev_y = eventY;
    dx = dy = 0;
    dx_norm = dy_norm = 0.0f;
    for (int i = 0; i < 16; ++i)
        abs_dx[i] = abs_dy[i] = 0;
}

void TDRAG_TRACKER::update (int32_t eventX, int32_t eventY, int32_t contentWidth, int32_t contentHeight) noexcept
{
    ring_index = (ring_index + 1) % 16;
    x = eventX;
    y = eventY;
    dx = x - prev_x;
    dy = y - prev_y;

    // A zero-sized editor (never laid out) moves nothing rather than dividing by zero.
    dx_norm = contentWidth > 0 ? (float) dx / (float) contentWidth : 0.0f;
    // The height cancels out, so dy = 11 gives 0.05 at any editor height.
    dy_norm = contentHeight > 0 ? ((float) dy / (float) contentHeight) * ((float) contentHeight / 220.0f) : 0.0f;

    prev_x = x;
    prev_y = y;
    abs_dx[ring_index] = std::abs (dx);
    abs_dy[ring_index] = std::abs (dy);

    int64_t sum_x = 0, sum_y = 0;
    for (int i = 0; i < 16; ++i)
    {
        sum_x += abs_dx[i];
        sum_y += abs_dy[i];
    }
    horizontal = sum_x >= sum_y ? 1 : 0;
    vertical = horizontal ? 0 : 1;
}
