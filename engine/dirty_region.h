// The repaint region of one instance's scope, kept in the instance's record (so it outlives
// every editor): engine data the views read and write. The overlay fills in the frame's view
// geometry, the frame tick turns the write head's progress into dirty rectangles and
// the waveform layer repaints only those. Message thread only.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

struct TDIRTY_REGION
{
    TDIRTY_REGION() { dirty.ensureStorageAllocated (40); }

    double sweep_samples = 400.0;
    float play_x = 0.0f;
    float prev_play_x = 0.0f;
    double zoom_span = 1.0;
    double zoom_start = 0.0;
    float full_scale_low_y = 400.0f;
    float full_scale_high_y = 0.0f;
    float half_height = 0.0f;
    int32_t selected_position = 0;
    juce::Rectangle<int> band;
    juce::Rectangle<int> pending_band;
    uint8_t pending = 0;
    uint8_t wrapped = 0;
    juce::Rectangle<int> bounds;
    juce::RectangleList<int> dirty;

    // Everything is to be repainted: dirty := bounds (nothing when bounds is empty), band := bounds.
    void setFull();

    // The overlay's per-frame step, after it stored play_x: the strip the write head crossed
    // since the last frame becomes `band` (y and height from waveArea). Forward: from
    // trunc(prev - 3) to trunc(play + 2). A wrap (the head moved left) while nothing is
    // pending: the strip from trunc(prev - 3) to `width` becomes pending_band and pending := 1;
    // a second wrap before that strip was painted is not recorded again. wholeArea (the
    // modes that repaint the view every frame): band := waveArea. prev_play_x := play_x.
    // Returns true when this call recorded a wrap.
    bool moveHead (int width, juce::Rectangle<int> waveArea, bool wholeArea);

    // The frame tick's repaint plan for the waveform layer (and the overlay over it):
    // turns the band, the pending band or a forced full repaint into rectangles of `dirty`,
    // stretched down to `bottom`, and returns the area to repaint (empty: nothing to do).
    // area: the waveform area; fullRepaint: forced_all_paint or redraw_waves is raised;
    // contentWidth: the editor's width, the band must reach into 0..contentWidth.
    juce::Rectangle<int> planRepaint (juce::Rectangle<int> area, int bottom, int contentWidth, bool fullRepaint);

    // The waveform layer's paint: the union of `dirty` (the list is emptied), or the pending
    // strip when one waits (pending := 0, wrapped := 1).
    juce::Rectangle<int> takePaintArea();
};
