// The measurement overlay laid over the waveform and spectrum layers. It owns the mouse
// gestures of the display (zoom and pan through the horizontal zoom bar, vertical scale,
// roll, the reference dB line, the time markers A / B, the cursor measurement, full
// screen, the spectrum toggles, dragging the last WAV bounce out) and paints what sits
// above the traces: split strip, warnings, dB line, markers, crosshair, transport cursor,
// drag-out area, instance id, scaling hint and the read-outs (hover values, peak text and
// cross, measurement box, loudness block).
//
// Threads: message thread only (paint may run on the OpenGL render thread under the
// message-manager lock). The frame tick calls updatePlayPosition, updatePeakCross and
// updateMouseLevel; the mouse handlers call the rest. Peaks, loudness values and traces
// are read while audio threads write them (a value may be a block old); the loudness
// reset reaches the meters only as requests their audio threads take (docs/threads.md).
//
// Source files: layer_overlay.cpp (layout, paint, dB line, markers, dialog, full screen),
// overlay_mouse.cpp (gestures), overlay_values.cpp (read-outs), overlay_play_position.cpp
// (the per-frame write head); the arithmetic and texts are pure functions in
// overlay_format.*, overlay_gestures.* and overlay_readouts.*.
#pragma once

#include "views/db_line.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>

struct TSOUND_STORE;
struct DATA_MANAGER;
class ZOOM_HORIZONTAL;

class LAYER_OVERLAY : public juce::Component
{
public:
    LAYER_OVERLAY();

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // Frame tick.
    void updatePlayPosition();                   // the write head and its band (overlay_play_position.cpp)
    // Where the write head stands in its sweep (0..1; nothing without a tempo), and at each
    // new sweep the expired peak holds start decaying. updatePlayPosition calls it; the
    // frame tick calls it alone while the spectrum is shown alone.
    std::optional<double> followSweep();
    void updatePeakCross();
    void updateMouseLevel (bool fromFrameTick);
    // Mouse handlers.
    void updateHover();
    void updateAreas (juce::Point<int> position);
    // Recomputes the split strip from the waveform area and repaints it (also the editor).
    void repaintReadout();
    void repaintHoverRects();
    void repaintPeakRects();
    // Flips full screen; the editor lays itself out again after a one-pixel height change.
    void toggleFullScreen();

    // The overlay's value dialog (Apply / Cancel). The answer to Apply (the typed number
    // clamped to min..max) reaches onResult only while the overlay still exists; Cancel
    // answers nothing. The dialog closes with the overlay.
    void askValue (const juce::String& title, double current, double min, double max,
                   std::function<void (double)> onResult);
    // Builds the dialog askValue shows (its text editor is named "text"), associated with `owner`.
    static std::unique_ptr<juce::AlertWindow> makeValueDialog (const juce::String& title, double current, double min, double max,
                                                               juce::Component* owner = nullptr);

    void setDbLine (float db);
    bool hitDbLine (int y) const;
    bool overDbLine (int y) const;               // hitDbLine as the mouse sees it (pair lanes, options)
    bool overMarker (int x, int markerX) const;
    void setMarker (bool a, float value);        // into the member and the state block
    // The last paint wrote the level of a spectrogram shown alone beside the mouse and at the
    // right edge (spectro_readout_box): it changes as the image scrolls under a resting mouse,
    // so the frame tick repaints it.
    bool spectroReadoutShown() const { return mouse_inside != 0 && ! spectro_readout_box.isEmpty(); }

    // Drawing (paint calls them in this order; overlay_values.cpp for the read-outs).
    void drawDbLine (juce::Graphics& g);
    void drawTimeMarkers (juce::Graphics& g);
    void drawBufferWarning (juce::Graphics& g);
    void drawWaveValues (juce::Graphics& g);
    void drawLevels (juce::Graphics& g);
    void drawMeasurement (juce::Graphics& g);
    void drawLoudness (juce::Graphics& g);

    TSOUND_STORE* store = nullptr;
    DATA_MANAGER* record = nullptr;
    ZOOM_HORIZONTAL* zoom = nullptr;
    std::function<void()> on_repaint;
    uint8_t button_down = 0;
    int32_t scroll_offset = 0;                   // the cache's expected scroll offset, from the frame tick
    double last_sweep = std::numeric_limits<double>::quiet_NaN();   // sweeps since the timeline's start, at the last frame
    uint8_t prev_split_hovered = 0;
    juce::Rectangle<int> strip;
    juce::Rectangle<int> last_strip;
    uint8_t strip_hot = 0;                       // the editor's mouse tracking has the mouse over the strip
    juce::RectangleList<int> hover_rects;
    juce::RectangleList<int> peak_rects;
    juce::Rectangle<int> full;
    juce::Rectangle<int> wave_area;              // bounds of the waveform layer, from SCOPE::layoutLayers
    juce::Rectangle<int> fft_area;               // bounds of the spectrum layer, from SCOPE::layoutLayers
    juce::Rectangle<float> loudness_box;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t over_waves = 1;
    uint8_t over_fft = 0;
    uint8_t mouse_inside = 0;
    juce::Point<int> mouse;
    uint8_t dragging_db_line = 0;
    uint8_t rolling = 0;
    uint8_t dragging_marker_a = 0;
    uint8_t dragging_marker_b = 0;
    uint8_t scaling = 0;
    uint8_t zooming = 0;
    float font_height = 12.0f;
    float text_scale = 1.2f;
    TDB_LINE db_line;
    float marker_a = 0.25f;
    float marker_b = 0.75f;
    int32_t marker_a_x = 100;
    int32_t marker_b_x = 200;
    int32_t grab_tolerance = 3;
    uint8_t measuring = 0;
    juce::Point<float> measure_start;
    juce::Rectangle<float> measure_rect;
    float zoom_from = 0.0f;
    float zoom_to = 0.0f;
    uint8_t zoom_to_measure = 0;
    // Read-outs.
    double hover_time = 0.0;
    juce::Point<int> crosshair;
    juce::Rectangle<int> crosshair_v_area;
    juce::Rectangle<int> crosshair_h_area;
    juce::Rectangle<int> value_box;
    juce::Rectangle<int> label_box;
    juce::Rectangle<int> ball_area;
    juce::Rectangle<int> db_text_box;
    int32_t ball_y = 0;
    juce::String level_text;
    juce::String ms_text, beats_text, smp_text;
    int32_t hover_sample = 0;
    double hover_sample_exact = 0.0;
    uint8_t peak_cross_visible = 0;
    int32_t peak_cross_y = 0;
    int32_t peak_cross_x = 0;
    juce::Rectangle<int> peak_cross_area { 0, 0, 10, 10 };
    juce::Rectangle<int> peak_box { 0, 0, 300, 13 };
    juce::Rectangle<int> drag_area { 40, 0, 300, 15 };
    juce::String help_text { " Wheel or Y: zoom. X: pan. Rclic: reset zoom. DbleClic +ctrl: fullscreen. CTRL: measure ALT+zoom. SHIFT: roll. MY: scale" };
    juce::Rectangle<int> spectro_readout_box;    // where the last paint wrote the spectrogram's level under the mouse

private:
    // Blocked while the split is dragged or a resize runs; sets the cursor for those.
    bool updateCursor();
    // Width of the horizontal zoom bar's range and whether it can shrink no further.
    bool zoomAtMinimum() const;
    void setZoom (double start, double end);
    void startMeasurement (juce::Point<int> p, bool alt);
    void dragDbLine (int y);
    void dragMarker (bool a, int x);
    void dragZoom();
    void doubleClickValue (const juce::MouseEvent& e);
    bool shownSpectrumOnly() const;
    // Where the hover read-out repaints: the waveform area and 20 pixels above and below
    // it, or the spectrum area.
    juce::Rectangle<int> hoverArea (bool waves) const;
    void drawTransportCursor (juce::Graphics& g);
    void drawDragArea (juce::Graphics& g);
    void layoutReadouts();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LAYER_OVERLAY)
};

// Text outlined for legibility over any trace: stroked twice in the outline colour, filled
// in its contrasting colour at half alpha, then in the text colour. At most 2 lines.
void drawOutlinedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                       juce::Colour textColour, juce::Colour outlineColour, const juce::Font& font,
                       juce::Justification justification);
