// The VU meter's arithmetic, apart from its drawing: the settings as the meter may use them,
// which channels the rows show, how many samples a paint reads, the ballistics (attack,
// fall, hold, RMS) driven by the milliseconds since the previous paint, the dB-to-position
// curve and its inverse, the mark tables and the zoom gestures. Tests call these directly.
//
// The RMS ring (TSOUND_STORE::vu_rms_ring) and the process-wide values below are shared by
// every VU meter of the process and touched only on the message thread (paints and the
// double click).
#pragma once

#include "engine/setting_ranges.h"
#include "views/meter_source.h"

#include <cstdint>

struct TSOUND_STORE;

// Process-wide values shared by every VU meter.
extern int32_t vu_rms_pos;       // write position in both rows of vu_rms_ring
extern float vu_rms_weight;      // RMS smoothing weight, falls towards 0 as paints accumulate
extern uint8_t vu_rms_weight_set;// the weight took its start value at the first paint
extern int32_t vu_zero_db_x;     // x of the 0 dB mark at the latest paint
extern const int32_t vu_marks_coarse[14];
extern const int32_t vu_marks_medium[21];
extern const int32_t vu_marks_fine[37];

// One mark table: its entries, count and the index of its 0 dB entry (-1 when absent).
struct TVU_MARKS
{
    const int32_t* marks;
    int32_t count;
    int32_t zero_index;
};
int32_t vuZeroIndex (const int32_t* marks, int32_t count) noexcept;

// The running values of one row, all linear amplitudes.
struct TVU_CHANNEL
{
    float peak = 0;          // held peak
    int64_t peak_time = 0;   // ms at which the peak was last raised
    float current = 0;       // largest |x| of this paint; after the update, the shown level
    float level = 0;         // the level with its fall applied
    float rms = 0;           // smoothed RMS (the bar)
    float rms_average = 0;   // slow average of rms (the number)
};

// The store's meter settings, each held to its range, as one paint uses them.
struct TVU_SETTINGS
{
    float db_min = -60, db_max = 6;             // never equal
    float db_limits[6] = { -60, -80, -18, 3, -12, 12 };
    float power = 2;
    float speed = 0.01f;                         // 0.01..1
    int32_t peak_hold_ms = 1000;
    int32_t rms_window = 13230;                  // 1..48000
    bool show_rms = true;
    bool frozen = false;
    double sample_rate = 44100;                  // a usable rate (44100 when the store's is not)
    double rate_factor = 1;
    int32_t rows = 1;                            // 1 or 2
    int32_t channels[2] = { METER_MID, METER_MID };
};
TVU_SETTINGS vuSettings (const TSOUND_STORE& store);

// Rows and channels for a channel mode (0 L, 1 R, 2 M, 3 S, 4 L and R, 5 M and S), or
// always L and R.
void vuRowsFor (int32_t channelMode, bool alwaysLr, int32_t& rows, int32_t channels[2]) noexcept;

// Samples a paint reads after `elapsedMs`: the rate's worth, at least 100 and at most 8192.
int32_t vuSamplesToRead (int64_t elapsedMs, double sampleRate) noexcept;

// The RMS ring and its shared position, as the ballistics use them.
struct TVU_HISTORY
{
    float (*ring)[48000] = nullptr;   // two rows
    int32_t* pos = nullptr;
    float* weight = nullptr;
};
TVU_HISTORY vuHistory (TSOUND_STORE& store) noexcept;

// One paint's ballistics for the shown rows: intake of n samples (newest first), fall,
// RMS, hold, level and the RMS average. While frozen the bars keep their level.
void vuRunBallistics (TVU_CHANNEL* channels, const TVU_SETTINGS& settings, const TMETER_SOURCE& source,
                      int32_t n, int64_t nowMs, TVU_HISTORY history);

// The dB curve between K (left edge) and R (right edge): x of a linear amplitude, clamped
// to the bars (0 maps to K); x of a mark N in dB, unclamped; dB at a pixel x.
int32_t vuAmplitudeToX (float v, float dbMin, float dbMax, float power, int32_t K, int32_t R) noexcept;
double vuMarkX (double db, float dbMin, float dbMax, float power, int32_t K, int32_t R) noexcept;
double vuXToDb (double x, float dbMin, float dbMax, float power, int32_t K, int32_t R) noexcept;

// Zoom fraction (0 fully in, 1 fully out) and the mark table it picks.
double vuZoomFraction (float dbMin, float dbMax, const float limits[6]) noexcept;
TVU_MARKS vuMarksFor (double zoomFraction) noexcept;

// The gestures, each ending with both ends held to their ranges. Pan: dxNorm of the drag
// tracker, barWidth L, topWidth the outermost component's width. Zoom about q (the press
// point on the curve, 0..1). Wheel at c = pointer x / width.
TVU_DB_ENDS vuPan (TVU_DB_ENDS ends, double zoomFraction, float dxNorm, int32_t barWidth, int32_t topWidth, const float limits[6]) noexcept;
TVU_DB_ENDS vuZoom (TVU_DB_ENDS ends, double zoomFraction, float dyNorm, double q, const float limits[6]) noexcept;
TVU_DB_ENDS vuWheel (TVU_DB_ENDS ends, double c, float deltaY, const float limits[6]) noexcept;
