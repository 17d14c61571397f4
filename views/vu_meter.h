// The level meter under the correlation meter: one or two bar rows (a channel or a pair)
// with the level, an RMS bar, a held peak, the peak and RMS numbers and an overload box,
// above a dB scale whose marks follow the zoom. It reads the traces at each paint and runs
// the ballistics there, driven by the time since the previous paint (views/vu_ballistics.h
// holds the arithmetic). The panel may turn it by a quarter turn; its texts then turn back.
//
// Message thread only (paint also on the OpenGL render thread under the message lock).
// The frame tick repaints `bar_rect` on every acting frame and the whole meter on vu_redraw.
// The double click asks the audio side to clear the peaks it writes (TDSP::peak_reset).
#pragma once

#include "views/vu_ballistics.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

struct DATA_MANAGER;
struct TSOUND_STORE;

class VU_METER : public juce::Component
{
public:
    VU_METER();

    TSOUND_STORE* store = nullptr;
    bool history_ready = false;               // the first paint clears the history
    std::function<void()> on_mouse_enter;     // fired after the help line (the panel clears its divider)
    DATA_MANAGER* record = nullptr;           // help line and the drag tracker
    int64_t last_paint_ms = 0;
    juce::Rectangle<int> bar_rect { 0, 0, 250, 15 };   // the bar rows, set by each paint
    TVU_CHANNEL channel_records[2];
    juce::Rectangle<int> area;
    int width = 0, height = 0;
    juce::Point<int> last_pointer;
    bool hovered = false;
    int32_t zero_index[3] = { -1, -1, -1 };   // 0 dB entry of the coarse, medium and fine tables

    // Milliseconds of the paint clock; tests put in their own.
    std::function<int64_t()> clock;
    // The paint fill and the meter's background (the dark box, the bars' outline and stripes)
    // of a meter that is not turned, kept for the placement, size, rows and colour they were
    // drawn for and copied on the next paints. Off: always drawn (tests compare).
    bool cache_background = true;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void visibilityChanged() override {}
    void paint (juce::Graphics& g) override;
    void resized() override;

    // Empties the shared RMS ring and this meter's rows, and asks the audio side to clear
    // the peak and true peak of the selected position.
    void resetHistory();
    // One paint's reading and drawing (after the background).
    void drawMeter (juce::Graphics& g);

    // The text on one line, its outline turned a quarter turn about its top-left corner,
    // which lands on the centre of `box`: upright in a turned meter.
    static void drawTextQuarterTurn (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box,
                                     const juce::Font& font, juce::Colour colour);

private:
    // The geometry of one paint, from the size, the turn and the rows.
    struct TGEOMETRY
    {
        bool turned = false;
        int rows = 1, row_height = 30, L = 0, readout_width = 0;
        float k = 1.0f;
    };
    TGEOMETRY geometryFor (int rows) const;
    // What the background picture was drawn for.
    struct TBACKGROUND_KEY
    {
        juce::AffineTransform transform;
        int width = 0, height = 0, rows = 0;
        uint32_t colour = 0;
        bool operator== (const TBACKGROUND_KEY& o) const noexcept
        {
            return transform == o.transform && width == o.width && height == o.height && rows == o.rows && colour == o.colour;
        }
    };
    juce::Image background;
    juce::Rectangle<int> background_area;   // where it lands, in the target's pixels
    TBACKGROUND_KEY background_key;
    bool background_copied = false;         // this paint's fill and background came from the picture

    // Copies the picture (drawn anew when its key changed) into g, when g is a software
    // context that places the meter on whole pixels, not turned or turned by a quarter.
    bool copyBackground (juce::Graphics& g);
    static void drawBackground (juce::Graphics& g, const TGEOMETRY& geometry, juce::Colour P);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VU_METER)
};
