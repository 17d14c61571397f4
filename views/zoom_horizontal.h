// The scroll-and-zoom bar: a visible range [start, end] inside 0..1 that the layers read
// when they paint. This holds the range and its setter only; the bar's drawing and mouse
// gestures come with its own work. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdint>
#include <functional>

struct DATA_MANAGER;

class ZOOM_HORIZONTAL : public juce::Component
{
public:
    ZOOM_HORIZONTAL() { setOpaque (true); }

    std::function<void()> on_change;   // fired after every change of the range
    void* drag_tracker = nullptr;      // the editor's pointer tracker
    DATA_MANAGER* record = nullptr;
    bool show_readout = false;
    double span = 1.0;
    double start = 0.0;
    double end = 1.0;
    double anchor = 0.5;
    bool vertical = false;
    float speed = 1.0f;
    int min_span = 1;
    uint8_t scroll = 0;                // the display scrolls (set by the frame tick)

    // Both ends clamped to 0..1, crossed ends collapse to their mean; fires on_change.
    void setRange (double newStart, double newEnd)
    {
        newStart = juce::jlimit (0.0, 1.0, std::isfinite (newStart) ? newStart : 0.0);
        newEnd = juce::jlimit (0.0, 1.0, std::isfinite (newEnd) ? newEnd : 1.0);
        if (newStart > newEnd)
            newStart = newEnd = (newStart + newEnd) * 0.5;
        start = newStart;
        end = newEnd;
        span = end - start;
        if (on_change)
            on_change();
        repaint();
    }

    void paint (juce::Graphics& g) override
    {
        if (! vertical)
            g.fillAll (juce::Colour (0xFF252525));
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZOOM_HORIZONTAL)
};
