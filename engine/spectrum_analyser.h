// The spectrum analysers: one per position of the current group and one for the group sum.
// An audio thread feeds an analyser's input ring sample by sample and runs a frame every
// frame_length samples: window, magnitudes, dB, the average and peak curves, the
// automatic frequency search and a spectrogram column. The views draw the curves on the
// message thread. Reconfiguration (order, window, tilt, low end, rows, colour map) and
// clears run on the message thread inside a THANDOVER_REBUILD on fft_handover; a frame
// that finds a rebuild under way is skipped (docs/threads.md). The audio side writes
// input_ring and ring_write inside a THANDOVER_USE on fft_handover as well, so a clear
// never meets a write.
#pragma once

#include <juce_dsp/juce_dsp.h>
#include <juce_graphics/juce_graphics.h>
#include "engine/fft_config.h"
#include "engine/halfband.h"
#include "engine/real_transform.h"
#include "engine/spectrogram.h"

#include <atomic>
#include <cstdint>

constexpr int ANALYSER_POSITIONS = 16;

// The stages of a frame, for the benchmark's shares.
enum TFRAME_STAGE
{
    FRAME_STAGE_WINDOW,
    FRAME_STAGE_TRANSFORM,
    FRAME_STAGE_MAGNITUDES_DB,
    FRAME_STAGE_CURVES,          // average and peak curves
    FRAME_STAGE_TILT,            // gain and tilt
    FRAME_STAGE_ENHANCE_BASS,    // decimation, half-rate transform and layout
    FRAME_STAGE_FREQUENCY_SEARCH,
    FRAME_STAGE_SPECTROGRAM,
    FRAME_STAGES
};

// Nanoseconds spent per stage, summed over the frames that ran while it was attached.
struct TFRAME_STAGE_TIMES
{
    double ns[FRAME_STAGES] = {};
};

// One analyser. The big arrays are sized for the largest order and left as they are
// at construction (the store is zero storage; clear() zeroes the extent in use), so
// an order that is never chosen never touches their pages.
struct TSpectrum
{
    // Message thread (the store's construction).
    TSpectrum (int32_t* rateIndex, int32_t* frameLength, TSPECTRO_SETTINGS* settings);
    ~TSpectrum();

    int32_t* rate_index_ref = nullptr;
    int32_t* frame_length_ref = nullptr;
    TSPECTRO_SETTINGS* settings_ref = nullptr;
    float halfband_coefficients[HALFBAND_COEFFICIENTS] = {};
    float halfband_state[2 * HALFBAND_COEFFICIENTS] = {};   // previous input, previous output per section
    juce::Image images[4];                                   // spectrogram image set
    TSPECTRO_PIXELS pixels;                                  // direct access to images [1] and [3]
    int32_t trace_index = 0;      // newest sample of this position in the traces (block capture)
    uint8_t round_peaks = 1;
    int32_t path_margin = 2;
    uint8_t active = 0;           // images usable
    int32_t column = 0;           // spectrogram column = trace_index / frame_length
    float column_levels[SPECTRO_MAX_ROWS];
    float column_values[SPECTRO_MAX_ROWS];
    uint32_t column_pixels[SPECTRO_MAX_ROWS];      // scratch of the column writer: alphas
    int32_t column_codes[SPECTRO_MAX_ROWS];        // scratch of the column writer: map codes
    uint32_t tint_colours[SPECTRO_MAP_CODES];      // tinted map colours by map code (audio thread)
    uint8_t tint_known[SPECTRO_MAP_CODES];         // which of them are filled for tint_hue
    float tint_hue = -2.0f;
    uint32_t tint_map_version = 0;
    double zoom_fraction = 0.0625;
    double zoom_length_factor = 1.03125;
    alignas (REAL_TRANSFORM_ALIGNMENT) float fft_buffer[2][FFT_BUFFER_LENGTH];        // windowed frame, then its transform (full-rate magnitudes with Enhance Bass)
    alignas (REAL_TRANSFORM_ALIGNMENT) float decimated_buffer[2][FFT_BUFFER_LENGTH];  // half-rate frame of Enhance Bass
    alignas (REAL_TRANSFORM_ALIGNMENT) float transform_out[FFT_SIZE_MAX + 2];         // N/2 + 1 complex values of a transform
    juce::dsp::FFT fft { FFT_ORDER_DEFAULT };      // the framework's engine: used when no shared plan could be made
    const TREAL_TRANSFORM* transform = nullptr;    // the shared plan of the order (reconfigure)
    float average[2][FFT_LEVEL_ENTRIES_MAX];       // 0 at "Min dB", 1 at "Max dB"
    float peaks[2][FFT_LEVEL_ENTRIES_MAX];
    float spectrum[2][FFT_BUFFER_LENGTH];          // first N/2 raw magnitudes of the last frame
    std::atomic<uint8_t> draw_flags[2] { { 0 }, { 0 } };   // [0] curves, [1] spectrogram column (frame tick -> audio)
    juce::Path curve_paths[2];
    juce::Path peak_paths[2];
    float input_ring[2][FFT_SIZE_MAX];
    float level_scratch[FFT_LEVEL_ENTRIES_MAX];    // a frame's levels in layout order
    int32_t ring_write = 0;       // next write index, modulo N: the oldest sample
    float detected_hz = 200.0f;
    TFRAME_STAGE_TIMES* stage_times = nullptr;   // benchmarks only: where frames add their stage times

    // Message thread: new FFT engine for `order`, window, paths, tilt; takes fft_handover.
    void reconfigure (int order);
    // Audio thread, every frame_length samples. Skips the frame while a rebuild is under way.
    void runFrame (bool stereo, bool autoHz, float tintHue);
    // Message thread: zeroes frame, ring, curves and magnitudes; takes fft_handover.
    void clear();
    // Message thread: view [1] to transparent black; takes fft_handover.
    void clearImage();
    // Message thread, inside a rebuild: views to frames x rows; true when they changed.
    bool resizeImages (int frames, int rows);
    // Audio thread, inside the frame (fft_handover granted).
    void writeSpectrogramColumn (float tintHue);

    // Number of entries of the level layout in use (N/2, or N/2 + N/64 with Enhance Bass).
    static int layoutLength (int size, bool enhanceBass);

    TSpectrum (const TSpectrum&) = delete;
    TSpectrum& operator= (const TSpectrum&) = delete;

private:
    void clearArrays();
    struct TSTAGE_CLOCK;
    void analyse (bool stereo, bool autoHz, float tintHue, bool enhanceBass, bool windowed, TSTAGE_CLOCK& clock);
    void decimate (const float* frame, float* out, int size);
    void transformMagnitudes (float* frame, float* magnitudes, int half, TSTAGE_CLOCK& clock);
    void updateLevels (int channel, int size, bool enhanceBass, float gain, float norm, float decay,
                       float minDecibels, float maxDecibels, TSTAGE_CLOCK& clock);
    void searchFrequency (int size, bool enhanceBass);
};

struct TFFT_CONTAINER
{
    // Message thread (the store's construction); logs "Init FFT cont 16x snd 1 sum".
    TFFT_CONTAINER();
    ~TFFT_CONTAINER();

    uint8_t show_fft = 0;
    uint8_t fft_only = 0;
    uint8_t use_tilt = 1;
    uint8_t zoom_fft = 1;
    uint8_t stack_fft = 1;
    uint8_t follow_mouse = 0;
    uint8_t stroke = 1;
    uint8_t fill = 1;
    uint8_t show_values = 1;
    uint8_t optimize_redux = 1;
    int32_t grid = 1;
    uint8_t redraw = 0;
    int32_t frame_length = 512;
    int32_t rate_index = 2;
    TSPECTRO_SETTINGS spectro;
    TSpectrum sum_analyser;
    TSpectrum analysers[ANALYSER_POSITIONS];

    // Message thread; each takes fft_handover.
    void clearSlots();        // the 16 position analysers
    void clearAll();          // all 17
    void clearSlotImages();   // the 16 position analysers' spectrograms
    // Message thread (the views): moves with every clear or resize of any of the 18
    // spectrogram images (the sum of their TSPECTRO_PIXELS::generation).
    uint32_t imageGeneration() const;

    TFFT_CONTAINER (const TFFT_CONTAINER&) = delete;
    TFFT_CONTAINER& operator= (const TFFT_CONTAINER&) = delete;
};

// Message thread (the FFT page, the state apply): clamps to 10..15; the current order
// changes nothing. Otherwise clears all, re-creates every engine and rebuilds the row table.
void setFftOrder (TFFT_CONTAINER& container, int order);

// Frame tick, message thread, while the spectrum is shown and a repaint-all is pending:
// which analysers compute curves and spectrogram columns for the current view.
void markSpectraToDraw (TSOUND_STORE& store);

// frame_length for a " Rate: " choice: trunc (trunc (2^(index + 1) * 128) * rateFactor).
int fftFrameLength (int rateIndex, double rateFactor);
