// The spectrum and spectrogram layer of the scope: the level curves (or bars) of the
// analysers the view mode selects, their spectrograms, the logarithmic frequency grid with
// its dB lines, the automatic-Hz marker, the collision band, the bin-grid flash and the
// read-out box under the mouse. It reads what the analysers computed on the audio threads
// and computes no FFT; it only builds each analyser's curve paths.
//
// Threads: message thread only; paint may run on the OpenGL thread under the message-
// manager lock. Every read of the analyser arrays, paths and spectrogram images happens
// inside a THANDOVER_USE on fft_handover: a paint or frame update that finds a rebuild under
// way skips its analyser work (docs/threads.md).
// - The scope constructs it and sets store, zoom and zoom_vertical; the editor sets record.
// - The editor's frame tick calls updateDirtyRegion once per acting frame.
// - The overlay's mouse move sets spectro_hover_rect and calls readHoverLevel.
//
// The drawing is split along its seams: the curves and paths (fft_curves.cpp), bars, flash,
// collisions and marker (fft_bars.cpp), the grid (fft_grid.cpp), the read-out box
// (fft_readout.cpp) and the spectrograms (spectro_draw.cpp); the shared tables live in
// fft_tables.*.
#pragma once

#include "views/fft_grid.h"
#include "views/fft_tables.h"
#include "views/spectro_draw.h"
#include "views/wave_pixels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

struct TSOUND_STORE;
struct DATA_MANAGER;
struct TSpectrum;
class ZOOM_HORIZONTAL;

// One analyser the view draws, with its colours and the part of the layer it takes.
struct TFFT_SOURCE
{
    TSpectrum* analyser = nullptr;
    uint32_t stroke = 0;
    uint32_t fill = 0;
    juce::Rectangle<int> lane;   // the whole layer, or its stack lane
    int32_t position = -1;       // 0..15, -1 for the sum
};

class LAYER_FFT : public juce::Component
{
public:
    LAYER_FFT();
    ~LAYER_FFT() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Frame tick: rebuilds the curve paths and returns the areas to repaint (layer pixels).
    const juce::Array<juce::Rectangle<int>>& updateDirtyRegion();
    // hover_level := lightness of the hover image's centre pixel (0 when outside it).
    void readHoverLevel();
    // The read-out box was drawn by the last paint (the frame tick repaints it then).
    bool valuesBoxShown() const noexcept { return mouse_inside != 0 && ! readout_box.isEmpty(); }

    TSOUND_STORE* store = nullptr;
    DATA_MANAGER* record = nullptr;
    ZOOM_HORIZONTAL* zoom = nullptr;           // the scope's horizontal bar
    ZOOM_HORIZONTAL* zoom_vertical = nullptr;  // the scope's second bar
    float hover_level = 0.0f;
    int32_t hover_size = 10;
    juce::Image hover_image;
    juce::Array<juce::Rectangle<int>> dirty_rects;
    uint8_t mouse_inside = 0;
    juce::Rectangle<int> readout_box;
    juce::Rectangle<int> local_bounds;
    int32_t width = 0;
    int32_t height = 0;
    int32_t mouse_x = 0;
    int32_t mouse_y = 0;
    float text_scale = 1.2f;
    juce::Rectangle<int> sum_lane;

    // The spectrogram band of the last frame: the last column drawn and its pixels, the
    // images' generation it was drawn from (TFFT_CONTAINER::imageGeneration) and when
    // (millisecond counter).
    int32_t band_column = -1;
    juce::Rectangle<int> band_previous;
    uint32_t band_generation = 0;
    double band_ms = 0.0;
    // The read-out texts of the last paint, for the tests and the overlay.
    juce::String readout_text;

    // The analysers of the view mode, in drawing order (positions, then the sum). Lanes are
    // the stack lanes in stack view with "Stack FFT", else the whole layer.
    int collectSources (TFFT_SOURCE* sources) const;
    // Stack view: lane height = height / (enabled + 1 with "sum+stack"), the sum lane first;
    // written into TSLOT::lane and sum_lane (and the store's with "sum+stack").
    // Nothing when no position is enabled.
    void layoutLanes();
    // The zoom-stretched drawing area of a lane ("Zoom FFT"); empty for a zoom of no width.
    juce::Rectangle<float> curveArea (juce::Rectangle<int> lane) const;

    // Curves (fft_curves.cpp).
    void buildCurvePaths (TSpectrum& analyser, juce::Rectangle<float> area, juce::Rectangle<int> lane, bool optimize);
    void buildSmoothedPaths (TSpectrum& analyser, juce::Rectangle<float> area, juce::Rectangle<int> lane);
    // Strokes (and fills below) the analyser's paths; yMap is the vertical zoom, applied here
    // rather than through the context so that the spans reach the image's pixels directly.
    void drawCurves (juce::Graphics& g, TSpectrum& analyser, uint32_t strokeArgb, uint32_t fillArgb, juce::Rectangle<int> lane,
                     const juce::AffineTransform& yMap);
    // Bars, flash, collisions, marker (fft_bars.cpp).
    void drawBars (juce::Graphics& g, TSpectrum& analyser, juce::Rectangle<float> area, juce::Rectangle<int> lane,
                   uint32_t strokeArgb, uint32_t fillArgb);
    void drawBinGridFlash (juce::Graphics& g, juce::Rectangle<float> area, juce::Rectangle<int> lane, uint32_t argb);
    void drawCollisions (juce::Graphics& g);
    void drawFrequencyMarker (juce::Graphics& g);
    // Grid (fft_grid.cpp).
    void drawGrid (juce::Graphics& g, bool spectroOnly);
    // The background filled and the grid drawn over it (under yMap), from grid_cache; false
    // (nothing drawn) for a background that is not opaque: fill and draw them then.
    bool drawBackgroundAndGrid (juce::Graphics& g, juce::Colour background, const juce::AffineTransform& yMap);
    // Read-out box (fft_readout.cpp).
    void drawReadout (juce::Graphics& g, bool curvesDrawn);
    // Spectrograms (spectro_draw.cpp).
    void drawSpectrogram (juce::Graphics& g);
    // The image over `area` (clipped to it), its corners placed on `destination` by the
    // orientation; with scrollColumn >= 0 drawn twice, shifted so that the column before it
    // meets the right edge of the image. Also renders the hover image. With the column the
    // analyser writes next (column >= 0, no scrolling) it goes through spectro_cache; `over`,
    // of the same size and column, is then drawn over it the same way (the sum in the layers view).
    void drawSpectrogramImage (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area,
                               juce::Rectangle<float> destination, float alpha, int orientation,
                               int scrollColumn = -1, int column = -1, int cacheSlot = 0, const juce::Image* over = nullptr);
    // The area stretched so that the zoom ranges fill it: the horizontal bar across, the
    // vertical bar down (outside stack view). Empty for a range of no width.
    juce::Rectangle<float> spectroDestination (juce::Rectangle<int> area) const;

private:
    // The spectrogram part of updateDirtyRegion: the band of new columns, or false when
    // the whole layer must be repainted.
    bool addSpectrogramBand();
    // The channels an analyser shows: 2 for stereo frames (channel mode 4 or 5).
    int channelCount() const;
    // The vertical zoom as a transform (outside stack view); identity without a bar.
    juce::AffineTransform verticalZoom() const;
    bool verticalZoomUsable() const;

    // One path as column spans: its stroke of this width, or the fill from it down to the
    // lane's bottom (fillBelow). trace: TRACE the path for this span, TRACE_WITH_MID also for
    // a fill drawn next from it, REUSE_TRACE what the call before traced of the same path.
    enum { TRACE, TRACE_WITH_MID, REUSE_TRACE };
    void drawCurveSpans (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float strokeWidth,
                         bool fillBelow, juce::Rectangle<int> lane, const juce::AffineTransform& yMap, int trace = TRACE);

    // Brings spectro_cache up to date for the image; false when it cannot serve it.
    bool updateSpectroCache (TSPECTRO_CACHE& cache, const juce::Image& image, const juce::Image* over, juce::Rectangle<int> area,
                             juce::Rectangle<float> destination, float alpha, int orientation, int column);

    TGRID_CACHE grid_cache;
    TSPECTRO_CACHE spectro_cache[2];   // the layers view's merged image and the analyser image over it
    uint8_t spectro_refresh = 1;   // a redraw request reached this paint: the cache is redrawn whole

    // The level arrays an audio thread's frames write while the paths and bars are built
    // from them: copied entry by entry with relaxed loads first (a torn frame is redrawn
    // next tick). Returns the copy, valid for `entries` entries.
    const float* levelSnapshot (const float* levels, int entries, std::vector<float>& copy);
    std::vector<float> level_copy, peak_copy;

    // Scratch of the column spans, kept between frames.
    std::vector<float> span_lo, span_hi, span_mid, span_top, span_bottom;
    // The writer of the curves' spans, set while paint draws the curves.
    WAVE_PIXELS* curve_pixels = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LAYER_FFT)
};

// Pure helpers, for the layer and its tests.

// The colour of a bar with "Color per bar": the fill colour moved toward
// HSL (fill hue, fill saturation, L, A) by mix, with dB = min + (max - min) average,
// L = clamp ((dB + 120) 0.9 / 120 + 0.1, 0.1, 1)^3 and A = clamp (L + fill alpha / 255, 0, 1).
juce::Colour barColour (juce::Colour fill, float mix, float average, float minDb, float maxDb);
// Level interpolated at pixel px between its neighbouring entries (needs fft_pixel_bin).
float interpolateLevelAtPixel (const float* levels, int px, int entries);
