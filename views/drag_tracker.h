// The pointer's movement during a drag, kept by the editor from the events of all its
// children and read by the toolbar, the zoom bars and the VU meter through
// DATA_MANAGER::drag_tracker. They handle an event before the editor updates the tracker
// with it, so they read the previous event's values. Message thread only.
#pragma once

#include <cstdint>

struct TDRAG_TRACKER
{
    int32_t x = 0, y = 0;            // current event position (truncated)
    int32_t prev_x = 0, prev_y = 0;  // previous event position of the drag
    int32_t dx = 0, dy = 0;
    float dx_norm = 0.0f;            // dx / editor width
    float dy_norm = 0.0f;            // dy / 220, whatever the editor height
    uint8_t horizontal = 0;          // the last 16 moves were mainly horizontal
    uint8_t vertical = 0;
    int32_t ring_index = 0;
    int32_t abs_dx[16] = {};
    int32_t abs_dy[16] = {};

    // A press: the drag starts here, with no movement and empty rings.
    void reset (int32_t eventX, int32_t eventY) noexcept;

    // One drag event, with the editor's size at the last layout.
    void update (int32_t eventX, int32_t eventY, int32_t contentWidth, int32_t contentHeight) noexcept;
};
