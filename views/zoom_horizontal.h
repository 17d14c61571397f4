// The scroll-and-zoom bar: a visible range [start, end] inside 0..1 that the layers read
// when they paint (start, end, span). The range shows as a bar between two square handles:
// dragging the bar sideways scrolls, up or down zooms about the grab point; dragging a
// handle sideways moves that end, up or down the other end; the wheel zooms; a right click
// or a double click resets to 0..1. Every derivation of the range fires on_change.
//
// Message thread only. The editor's drag tracker (TDRAG_TRACKER) tells a horizontal drag
// from a vertical one; the bar handles an event before the editor updates the tracker, so
// it reads the previous event's values. The mouse overrides hand the event's values to
// pressAt / dragTo / wheelAt / release, which tests call directly.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

struct DATA_MANAGER;
struct TDRAG_TRACKER;

class ZOOM_HORIZONTAL : public juce::Component
{
public:
    ZOOM_HORIZONTAL();

    std::function<void()> on_change;      // fired after every derivation of the range
    TDRAG_TRACKER* drag_tracker = nullptr; // without it the bar ignores presses and drags
    DATA_MANAGER* record = nullptr;       // receives the help line
    bool show_readout = false;
    double span = 1.0;                    // end - start
    double start = 0.0;
    double end = 1.0;
    double anchor = 0.5;                  // zoom pivot, a fraction of the width
    bool zooming = false;                 // the current drag has gone vertical
    bool reanchor = false;                // the bar drag scrolled: take the pivot again before zooming
    bool vertical = false;                // the rotated bar: no background fill
    float speed = 1.0f;                   // drag scale (spectrum width / height on the rotated bar)
    int min_span = 1;                     // shortest bar in pixels
    uint8_t scroll = 0;                   // the display scrolls (set by the frame tick)

    // Geometry of the last layout: handle size f and track length L = width - 2f.
    juce::Rectangle<int> area;
    int width = 0, height = 0;
    float handle_size = 0.0f;
    float track_length = 0.0f;
    double zoom_step = 0.0;
    float last_x = 0.0f;
    juce::Rectangle<float> left_handle, right_handle, bar;
    bool left_active = false, right_active = false, bar_active = false;

    // Both ends clamped to 0..1 (NaN start 0, NaN end 1), crossed ends collapse to their
    // mean; places the bar and derives the range back from it (rangeFromBar).
    void setRange (double newStart, double newEnd);
    // A bar not longer than min_span is widened to it from its left edge (and cut at the
    // track's end); then span, start and end from the bar, and on_change. Without a track
    // (L <= 0) the range set last is kept.
    void rangeFromBar();
    // Scrolls (tracker horizontal) or zooms about `pivot` (tracker vertical), then setRange.
    void moveRange (double pivot, double fine);
    // The handles put back against the ends of the bar.
    void placeHandles();

    // The gestures, with the event's values: position in the bar, the offset from the press
    // and whether ctrl (fine) is held.
    void pressAt (juce::Point<float> p, bool rightButton);
    void dragTo (juce::Point<float> p, juce::Point<int> offsetFromPress, bool fine);
    void wheelAt (juce::Point<float> p, float deltaY, bool fine);
    void release();

    // "zoom: 200 %  scroll: 25"
    juce::String readoutText() const;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void placeFromRange();
    void warpPointer (juce::Point<float> local);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZOOM_HORIZONTAL)
};
