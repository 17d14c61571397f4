// The process-wide FFT configuration and the shared tables it implies.
#include "engine/fft_config.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

// Holds the process-wide FFT settings as globals and rebuilds the window and tilt tables they
// imply. setFftWindow and buildTiltTables each refill their tables inside a THANDOVER_REBUILD
// scope on fft_handover. Both read fft_size and fft_half_size, so those must be set before either
// rebuild runs. updateLowestBin derives fft_lowest_bin from fft_order, the rate flag and
// fft_low_end_index.
THANDOVER fft_handover;

int32_t fft_order = FFT_ORDER_DEFAULT;
int32_t fft_size = 1 << FFT_ORDER_DEFAULT;
int32_t fft_half_size = (1 << FFT_ORDER_DEFAULT) / 2;
int32_t fft_path_reserve = ((1 << FFT_ORDER_DEFAULT) / 2 + 4) * 9;
int32_t fft_window_type = 2;
float fft_window[FFT_SIZE_MAX];
float fft_half_window[FFT_HALF_MAX];
int32_t fft_window_length = 0;
int32_t fft_half_window_length = 0;
std::atomic<uint8_t> fft_ready { 0 };
double fft_sample_rate = 44100.0;
uint8_t fft_rate_above_48k = 0;
int32_t fft_low_end_index = 2;
float fft_lowest_bin = 2.0f;
float fft_min_db = -60.0f;
float fft_max_db = 0.0f;
float fft_avg_decay = 0.08f;
uint8_t fft_peaks_curve = 0;
float fft_peaks_decay = 0.5f;
uint8_t fft_inspect_max = 0;
uint8_t fft_enhance_bass = 0;
uint8_t fft_use_tilt = 1;
float fft_tilt = 0.5f;
float fft_tilt_table[FFT_HALF_MAX];
float fft_half_tilt_table[FFT_HALF_MAX];
float fft_tilt_log2_table[FFT_HALF_MAX];
float fft_half_tilt_log2_table[FFT_HALF_MAX];

juce::Rectangle<int> fft_axis_cache;

void setFftWindow (int type)
{
    using Window = juce::dsp::WindowingFunction<float>;
    // Out-of-range types are clamped onto the framework's window methods, from 0 up to kaiser, so
    // the cast below always names a real method.
    type = juce::jlimit (0, (int) Window::kaiser, type);

    THANDOVER_REBUILD rebuild (fft_handover);
    fft_window_type = type;
    const auto method = (Window::WindowingMethod) type;
    fft_window_length = fft_size;
    // No normalisation, and a beta of 0 for the kaiser window.
    Window::fillWindowingTables (fft_window, (size_t) fft_size, method, false, 0.0f);
    fft_half_window_length = fft_half_size;
    Window::fillWindowingTables (fft_half_window, (size_t) fft_half_size, method, false, 0.0f);
}

void buildTiltTables()
{
    THANDOVER_REBUILD rebuild (fft_handover);
    const double tilt = fft_tilt;
    for (int i = 0; i < fft_half_size; ++i)
    {
        // Index 0 gives 0 for a positive tilt. With tilt 0.5, index 16 gives 4, whose log2 below
        // is 2.
        fft_tilt_table[i] = (float) std::pow ((double) i, tilt);
        fft_half_tilt_table[i] = std::pow ((float) i * 0.5f, (float) tilt);
        // The floor of 1 keeps log2 at 0 or above, so bin 0 never yields minus infinity.
        fft_tilt_log2_table[i] = std::log2 (std::max (1.0f, fft_tilt_table[i]));
        fft_half_tilt_log2_table[i] = std::log2 (std::max (1.0f, fft_half_tilt_table[i]));
    }
}

void updateLowestBin()
{
    // The row table and the views read fft_lowest_bin on the message thread only.
    auto bin = (float) std::pow (2.0, fft_order - 11);
    if (fft_rate_above_48k)
        bin *= 0.5f;

    static constexpr float factors[] = { 0.25f, 0.5f, 1.0f, 2.0f, 4.0f };
    // An index outside 0..4 leaves the factor out.
    if (fft_low_end_index >= 0 && fft_low_end_index < 5)
        bin *= factors[fft_low_end_index];

    fft_lowest_bin = bin;
}

float fftWindowGain (int type)
{
    static constexpr float gains[] = { 1.0f, 1.5f, 2.0f, 1.85f, 2.8f, 2.8f, 4.18f, 2.49f };
    // Types outside 0..7 get a gain of 1.
    return (type >= 0 && type < 8) ? gains[type] : 1.0f;
}

