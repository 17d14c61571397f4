// The measurement overlay laid over the waveform and spectrum layers. Until its drawing
// and mouse handling are built it is an empty, transparent component that keeps the
// areas and pointers the scope and the editor hand it. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

struct TSOUND_STORE;
struct DATA_MANAGER;
class ZOOM_HORIZONTAL;

class LAYER_OVERLAY : public juce::Component
{
public:
    LAYER_OVERLAY() { setInterceptsMouseClicks (false, false); }

    TSOUND_STORE* store = nullptr;
    DATA_MANAGER* record = nullptr;
    ZOOM_HORIZONTAL* zoom = nullptr;
    std::function<void()> on_repaint;
    juce::Rectangle<int> wave_area;  // bounds of the waveform layer, from SCOPE::layoutLayers
    juce::Rectangle<int> fft_area;   // bounds of the spectrum layer, from SCOPE::layoutLayers
    uint8_t strip_hot = 0;           // the editor's mouse tracking has the mouse over the split strip
    int32_t scroll_offset = 0;       // the cache's expected scroll offset, from the frame tick
    juce::Rectangle<int> spectro_readout_box;
    juce::Rectangle<float> loudness_box;

    // Called by the editor; they do nothing until the overlay is built.
    void repaintReadout() {}
    void toggleFullScreen() {}
    void updatePlayPosition();   // once per frame: the write head and its band (overlay_play_position.cpp)
    void resized() override;     // the repaint region's bounds (overlay_play_position.cpp)
    void updatePeakCross() {}
    void updateMouseLevel (bool /*fromFrameTick*/) {}
    bool spectroReadoutShown() const { return false; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LAYER_OVERLAY)
};
