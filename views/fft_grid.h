// The spectrum layer's grid: logarithmic frequency lines with their labels and the dB lines
// (LAYER_FFT::drawGrid in fft_grid.cpp). Pure helpers here; any thread.
#pragma once

#include <juce_graphics/juce_graphics.h>

// " Grid: " choices.
enum TFFT_GRID_TYPE : int
{
    FFT_GRID_OFF = 0,
    FFT_GRID_SIMPLE = 1,
    FFT_GRID_SIMPLE_NO_DB = 2,
    FFT_GRID_DETAIL = 3,
    FFT_GRID_DETAIL_NO_DB = 4
};

// Where a frequency lies across the grid, 0..1 from lo_hz to the Nyquist frequency:
// (log10 F - log10 lo) / (log10 nyquist - log10 lo). NaN when the axis has no length.
float gridFraction (float hz, float loHz, float nyquist) noexcept;
// The label of a dB mark: the integer, with "+" in front from 1 up.
juce::String dbMarkLabel (float mark);
// y of a dB mark in a grid of this height: height - (mark - min) / (max - min) height.
float dbMarkY (float mark, float minDb, float maxDb, float height) noexcept;

// The layer's background with its grid over it, as a full paint last drew them, kept to be
// put back in one copy: the grid's labels are laid out glyph by glyph and the fill is
// as large as the layer. The key holds everything the two are drawn from, so any change to
// one of them (size, colours, scale, axis, dB range, zoom, font) draws it again. Message
// thread (the layer's paint).
struct TGRID_KEY
{
    int32_t width = 0, height = 0, type = -1;
    uint32_t background = 0, grid = 0;
    uint8_t hidden = 0;                  // grid not drawn (stack view without "Spectrum only")
    float lo_hz = 0.0f, nyquist = 0.0f, min_db = 0.0f, max_db = 0.0f;
    uint8_t zoomed = 0;
    double zoom_start = 0.0, zoom_end = 0.0;
    juce::AffineTransform y_map;
    juce::Font font;

    bool operator== (const TGRID_KEY& o) const noexcept
    {
        return width == o.width && height == o.height && type == o.type && background == o.background && grid == o.grid
            && hidden == o.hidden && lo_hz == o.lo_hz && nyquist == o.nyquist && min_db == o.min_db && max_db == o.max_db
            && zoomed == o.zoomed && zoom_start == o.zoom_start && zoom_end == o.zoom_end && y_map == o.y_map && font == o.font;
    }
};

struct TGRID_CACHE
{
    juce::Image image;   // RGB, the layer's size
    TGRID_KEY key;
    uint8_t valid = 0;
};
