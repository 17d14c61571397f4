// The meters panel at the right of the editor: the correlation meter above the VU meter,
// with a divider between them that the user drags to share the height. The layout follows
// four store settings (meters_split, show_corrolometer, show_vu_meter, vu_orient); in the
// vertical orientation the VU meter is turned by a quarter turn. The arithmetic of the
// layout is metersLayout, a plain function; the panel applies it.
//
// Message thread only. The editor creates the panel, places it beside the scope and calls
// layoutMeters when the meter settings or the split changed (frame update, meters grip).
#pragma once

#include "views/corrolometer.h"
#include "views/vu_meter.h"

struct TSOUND_STORE;

// Where the two meters go in a panel of w x h.
struct TMETERS_LAYOUT
{
    juce::Rectangle<int> corrolometer;
    bool corrolometer_visible = false;
    juce::Rectangle<int> vu_meter;               // before its transform
    juce::AffineTransform vu_transform;          // identity, or the quarter turn
    bool vu_rotated = false;
    bool vu_visible = false;
};

// False (and nothing laid out) for a panel without height. The split is held to its range;
// orient is 0 vertical, 1 horizontal, 2 automatic.
bool metersLayout (int w, int h, float split, bool showCorrolometer, bool showVuMeter, int orient,
                   TMETERS_LAYOUT& layout);

class TKIVRight : public juce::Component
{
public:
    TKIVRight();
    ~TKIVRight() override;

    TSOUND_STORE* store = nullptr;
    uint8_t divider_hover = 0;
    uint8_t divider_drag = 0;
    float divider_half_height = 4.0f;
    juce::Rectangle<int> divider { 0, 0, 1024, 8 };
    juce::Rectangle<int> area;
    int area_width = 0, area_height = 0;
    juce::Point<float> last_pointer;
    CORROLOMETER corrolometer;
    VU_METER vu_meter;

    void layoutMeters();

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}   // consumed
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override { layoutMeters(); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TKIVRight)
};
