// The process-wide FFT configuration every analyser shares: order, window, level range,
// decays, tilt, low end, Enhance Bass and the tables they imply.
// Settings are written by the FFT page and the state apply on the message thread, and
// read by the analysis frames on audio threads. Everything a frame reads from a table is
// rebuilt only inside a THANDOVER_REBUILD on fft_handover (docs/threads.md).
#pragma once

#include <juce_graphics/juce_graphics.h>
#include "engine/handover.h"
#include "engine/numeric_helpers.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

constexpr int FFT_ORDER_MIN = 10;
constexpr int FFT_ORDER_MAX = 15;
constexpr int FFT_ORDER_DEFAULT = 12;
constexpr int FFT_SIZE_MAX = 1 << FFT_ORDER_MAX;           // 32768
constexpr int FFT_HALF_MAX = FFT_SIZE_MAX / 2;             // 16384 bins shown at most
constexpr int FFT_BUFFER_LENGTH = 2 * FFT_SIZE_MAX;        // the transform works in place on 2N floats
constexpr int FFT_LEVEL_ENTRIES_MAX = FFT_HALF_MAX + FFT_SIZE_MAX / 64;  // Enhance Bass layout at order 15: 16896

// Guards every analyser's FFT engine, buffers and images and the shared tables
// (window, tilt, spectrogram rows, colour map) against rebuilds while a frame runs.
extern THANDOVER fft_handover;

extern int32_t fft_order;             // 10..15
extern int32_t fft_size;              // N = 2^fft_order
extern int32_t fft_half_size;         // N/2, bins shown
extern int32_t fft_path_reserve;      // (N/2 + 4) * 9 points reserved per analyser path
extern int32_t fft_window_type;       // 0 "Rectangular" .. 7 "Kaiser"
extern float fft_window[FFT_SIZE_MAX];        // N points
extern float fft_half_window[FFT_HALF_MAX];   // N/2 points
extern int32_t fft_window_length;             // points filled in fft_window
extern int32_t fft_half_window_length;        // points filled in fft_half_window
extern std::atomic<uint8_t> fft_ready;        // clear while a reconfiguration runs (an indication for the views)
extern double fft_sample_rate;
extern uint8_t fft_rate_above_48k;
extern int32_t fft_low_end_index;     // 0 "~5.4 Hz" .. 4 "~86 Hz"
extern float fft_lowest_bin;
extern float fft_min_db;
extern float fft_max_db;
extern float fft_avg_decay;
extern uint8_t fft_peaks_curve;
extern float fft_peaks_decay;
extern uint8_t fft_inspect_max;
extern uint8_t fft_enhance_bass;
extern uint8_t fft_use_tilt;
extern float fft_tilt;
extern float fft_tilt_table[FFT_HALF_MAX];        // i^tilt
extern float fft_half_tilt_table[FFT_HALF_MAX];   // (i/2)^tilt
// log2 of max (1, tilt factor) of both tables, for the spectrogram's colour position.
extern float fft_tilt_log2_table[FFT_HALF_MAX];
extern float fft_half_tilt_log2_table[FFT_HALF_MAX];

// The area the spectrum layer built its bin-to-pixel tables for; a reconfiguration
// sets it to (0, 0, 2, 2) so the layer rebuilds them. Message thread.
extern juce::Rectangle<int> fft_axis_cache;

// Message thread (the FFT page, the state apply). Each takes fft_handover for its rebuild.
void setFftWindow (int type);    // fills fft_window and fft_half_window for N; type clamped to 0..7
void buildTiltTables();          // from fft_tilt
// Message or host thread (the prepare step): fft_lowest_bin from order, rate and low-end choice.
void updateLowestBin();

// The one level-to-dB rule of the analysers and the spectrogram: 20 log10 x, held to
// -100 dB; x <= 0 (and NaN) read as -100. fastLog2 keeps it within 0.001 dB. Any thread.
constexpr float DB_FLOOR = -100.0f;
constexpr float DB_PER_LOG2 = 6.0205999f;   // 20 log10 (2)

// The same from log2 x, for callers that need log2 x as well.
inline float log2ToDb (float log2Level) noexcept
{
    return std::max (DB_PER_LOG2 * log2Level, DB_FLOOR);
}

inline float levelToDb (float x) noexcept
{
    return x > 0.0f ? log2ToDb (fastLog2 (x)) : DB_FLOOR;
}

// Amplitude correction of a window type, so a sine reads alike whatever the window.
float fftWindowGain (int type);
