// The oscilloscope layer of the scope: draws the traces of the store for the view mode
// (the group sum, one sound, the enabled sounds as layers or stacked in lanes), each as
// one channel or as a pair, with the grid, the extra dB lines and the full-scale lines.
// It renders only the area its cache KIV_KH asks for (the strip the write head crossed),
// per pixel column from one sample, the column's minimum and maximum, or a curve from one
// of the interpolation kernels, optionally coloured by a zero-crossing gradient.
// Message thread only (paint may run on the OpenGL thread under the message-manager lock).
// The traces are read while audio threads write them: a torn column is accepted.
// Rendering of one trace lives in views/wave_render.cpp.
#pragma once

#include "views/db_line.h"
#include "views/wave_columns.h"
#include "views/wave_pixels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

struct TSOUND_STORE;
struct DATA_MANAGER;
class KIV_KH;
class ZOOM_HORIZONTAL;

// A sound name collected in scroll mode (drawn by paintOverChildren, not scrolled).
struct TWAVE_LABEL
{
    juce::Rectangle<int> box;
    juce::String text;
    uint32_t colour = 0;
};

// A zero crossing of the trace being drawn, in layer pixels.
struct TCROSSING
{
    float x = 0.0f;
    float period = 0.0f;
};

class LAYER_WAVES : public juce::Component
{
public:
    LAYER_WAVES();
    ~LAYER_WAVES() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    void paintWaves (juce::Graphics& g);
    void drawGrid (juce::Graphics& g);
    // One channel of one trace into the lane (lane_top, lane_bottom); slot 0..15 a
    // position, 16 the sum (its gradient memory).
    void renderTrace (juce::Graphics& g, const float* trace, int slot);
    void renderTraceReduced (juce::Graphics& g, const float* trace);

    TSOUND_STORE* store = nullptr;
    KIV_KH* cache = nullptr;                  // set by the editor
    juce::Array<TWAVE_LABEL> labels;
    double sweep_samples = 1024.0;
    double zoom_span = 1.0;
    double zoom_start = 0.0;
    int32_t width = 640;
    int32_t lane_top = 0;
    int32_t lane_bottom = 100;
    uint8_t antialias = 1;
    float scale = 1.0f;
    uint8_t stroke = 1;
    uint8_t fill = 1;
    float stroke_width = 2.0f;
    uint32_t grid_colour = 0;
    uint32_t zero_line_colour = 0;
    uint32_t stroke_colour = 0;
    uint32_t fill_colour = 0;
    juce::Rectangle<int> paint_area;
    uint8_t reduced = 0;
    int32_t position = -1;
    juce::Path path;
    DATA_MANAGER* record = nullptr;           // set by the editor
    ZOOM_HORIZONTAL* zoom = nullptr;          // the horizontal bar, set by SCOPE
    int32_t layer_width = 0;
    int32_t layer_height = 0;
    juce::Rectangle<int> full_bounds;
    float font_height = 12.0f;
    float text_scale = 1.2f;
    juce::Array<juce::Rectangle<int>> dots;
    juce::Array<TCROSSING> crossings;
    juce::Array<float> volumes;
    float last_crossing_x = 0.0f;
    float period = 0.0f;
    float last_period[17] = {};
    float last_volume[17] = {};
    float prev_extreme = 0.0f;
    uint32_t last_colour[17] = {};
    juce::ColourGradient gradient;
    uint8_t interpolated = 0;
    juce::Rectangle<int> dot { 0, 0, 2, 3 };
    TDB_LINE db_lines[5];
    // Column spans and the background written straight into a software image's pixels; 0
    // sends them through the Graphics context (the two are compared by the tests).
    uint8_t direct_pixels = 1;

    // The flattened outline of the trace drawn last, in layer pixels (for checks and tools).
    const juce::Array<juce::Point<float>>& outlinePoints() const noexcept { return points; }

private:
    // One trace of the view (its channel or its pair) with the given colours. The main
    // trace (the sum or the sound over the whole view) gives a stacked pair's second
    // channel the colours of the second-colour offset; layers and lanes darken it to 5/7.
    void drawSource (juce::Graphics& g, int block, int slot, uint32_t strokeArgb, uint32_t fillArgb,
                     int top, int bottom, float viewScale, bool stacked, bool mainTrace);
    void drawChannel (juce::Graphics& g, int block, int channel, int slot, int top, int bottom);
    void drawName (juce::Graphics& g, juce::Rectangle<int> box, const juce::String& text, uint32_t argb);
    void drawExtraDbLines (juce::Graphics& g);
    void drawTimeGrid (juce::Graphics& g);
    void strokePieces (juce::Graphics& g);
    void fillToCentre (juce::Graphics& g, float x0, float x1, float c);
    void addSegmentQuad (juce::Point<float> a, juce::Point<float> b, float half);
    // Dense traces (a sample or more per pixel): every segment of the outline is at most one
    // pixel wide, so each pixel column is drawn as the vertical span the outline covers in it.
    void buildColumnSpans();
    // Spans in a plain colour go straight into the pixels of a software image (views/wave_pixels.h).
    void fillColumnSpans (juce::Graphics& g, juce::Colour colour, float grow, bool toCentre, float centre, bool gradientFill);
    void fillStrokeAndFillSpans (juce::Graphics& g, juce::Colour strokeColour, juce::Colour fillColour, float grow, float centre);
    uint32_t gradientColour (float crossingPeriod, float volume) const;

    // Flattened outline of the trace being drawn, in layer pixels.
    juce::Array<juce::Point<float>> points;
    juce::Path piece;
    juce::Path outline;
    int span_first = 0;                 // pixel column of span_lo[0]
    juce::Array<float> span_lo, span_hi;
    juce::Array<float> column_top, column_bottom;   // one part of the spans, handed to WAVE_PIXELS
    TWAVE_QUEUE span_queue;             // the layers view's queued spans (storage kept)
    WAVE_COLUMNS kept_columns;          // min/max columns kept between paints
    int trace_block = -1, trace_channel = -1;   // of the trace renderTrace draws, when known
    WAVE_PIXELS* batch = nullptr;       // set while the layers' spans are queued

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LAYER_WAVES)
};
