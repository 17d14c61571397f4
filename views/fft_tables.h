// The spectrum layer's process-wide tables and axis arithmetic: where each level-array
// entry lies on the screen (fft_bin_x), which entry each pixel starts at (fft_pixel_bin),
// where the curve last passed each entry (fft_bin_y), the frequency and dB scales of the
// grid, the mouse area of the spectrogram read-out and the bin-grid flash.
// Message thread only (or the OpenGL thread under the message-manager lock): the tables are
// shared by the spectrum layers of every editor, of which only the live one draws. The
// area they were built for is fft_axis_cache (engine/fft_config.h), which a reconfiguration
// and the prepare step invalidate.
#pragma once

#include "engine/fft_config.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

// Sized for the largest layout: Enhance Bass at order 15, 16896 entries.
extern float fft_bin_x[FFT_LEVEL_ENTRIES_MAX];
extern float fft_bin_y[FFT_LEVEL_ENTRIES_MAX];
// One entry per pixel of the area's width, plus one: the first level entry whose x reaches it.
extern std::vector<int32_t> fft_pixel_bin;
// The overlay's mouse move writes it: hover_size square centred on the mouse (layer pixels).
extern juce::Rectangle<int> spectro_hover_rect;
// The bin-grid flash, armed by the "Enhance Bass" toggle with armBinGridFlash.
extern int32_t fft_bin_flash;
extern int64_t fft_bin_flash_start_ms;

// The one clock of the flash, at both ends (arming and drawing): monotonic milliseconds.
int64_t fftFlashClockMs() noexcept;
void armBinGridFlash() noexcept;
// 1 for the first 500 ms, then falling linearly to 0 at 1000 ms; clamped to 0..1.
float binFlashStrength (double elapsedMs) noexcept;

// The horizontal extent of an area after "Zoom FFT": with the range (start, end) the width
// becomes w / (end - start) and the left edge moves to left - start * w / (end - start).
// A range of no width (end <= start, or not finite) and a stretched width below 1 give
// an empty area. y and height are kept.
juce::Rectangle<float> stretchByRange (juce::Rectangle<float> area, double start, double end) noexcept;
// A fraction u of the visible width, re-mapped into the full axis of the range: start + u (end - start).
double remapThroughRange (double u, double start, double end) noexcept;

// The frequency axis of the current configuration, for one (zoom-stretched) area.
struct TFFT_AXIS
{
    float left = 0.0f;
    float width = 0.0f;
    float lo = 2.0f;          // lowest bin shown, max (fft_lowest_bin, 1e-5)
    int32_t size = 4096;      // N
    uint8_t enhance = 0;      // Enhance Bass layout
    int32_t entries = 2048;   // entries of the level layout in use
    double rate = 44100.0;
    float lo_hz = 21.5f;      // max (rate / N * lo, 1e-5)
    float nyquist = 22050.0f;

    // From the process-wide configuration (fft_size, fft_enhance_bass, fft_lowest_bin, fft_sample_rate).
    static TFFT_AXIS current (juce::Rectangle<float> area) noexcept;

    // Bin position of level entry j: j, or with Enhance Bass j / 2 below N/32 and j - N/64 beyond.
    float entryBin (int j) const noexcept;
    // x of a bin position: left + width ln (f / lo) / ln ((N/2) / lo).
    float binToX (float bin) const noexcept;
    // The same for a frequency in Hz, between lo_hz and the Nyquist frequency.
    float hzToX (float hz) const noexcept;
    // Frequency at a fraction u of the axis: lo_hz exp (ln (nyquist / lo_hz) u).
    float fractionToHz (float u) const noexcept;
    // Bin width in Hz of the entries the flash marks: rate / N, halved with Enhance Bass.
    float binHz() const noexcept;
};

// Rebuilds fft_bin_x for the axis when the area's x or right edge differ from those of
// fft_axis_cache, or the configuration it was built for changed (order, rate, low end,
// Enhance Bass); then fft_axis_cache := area. With pixelBins, fft_pixel_bin covers the
// pixels 0..pixelWidth for the same axis. Returns false when the axis is empty.
bool ensureBinAxis (const TFFT_AXIS& axis, juce::Rectangle<int> area, bool pixelBins, int pixelWidth);

// Scale tables of the grid, built at library load.
struct TFFT_SCALE_TABLES
{
    float simple_hz[4];
    const char* simple_labels[4];
    float detail_hz[29];
    const char* detail_labels[29];
    float simple_db[14];
    float detail_db[27];
};
extern TFFT_SCALE_TABLES fft_scales;
void buildScaleTables();
