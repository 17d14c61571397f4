// The spectrum and spectrogram layer of the scope. Until its drawing is built it is an
// empty, opaque component that keeps the pointers the scope and the editor hand it.
// Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

struct TSOUND_STORE;
struct DATA_MANAGER;
class ZOOM_HORIZONTAL;

class LAYER_FFT : public juce::Component
{
public:
    LAYER_FFT() { setOpaque (true); }

    TSOUND_STORE* store = nullptr;
    DATA_MANAGER* record = nullptr;
    ZOOM_HORIZONTAL* zoom = nullptr;           // the scope's horizontal bar
    ZOOM_HORIZONTAL* zoom_vertical = nullptr;  // the scope's second bar
    juce::Rectangle<int> sum_lane;
    juce::Array<juce::Rectangle<int>> dirty_rects;
    juce::Rectangle<int> values_box;

    // Called by the editor's frame tick; nothing to repaint until the layer is built.
    const juce::Array<juce::Rectangle<int>>& updateDirtyRegion() { dirty_rects.clearQuick(); return dirty_rects; }
    bool valuesBoxShown() const { return false; }

    void paint (juce::Graphics&) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LAYER_FFT)
};
