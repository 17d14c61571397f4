// The ranges that settings are kept in, whatever writes them: a menu widget, a drag, a
// dialog, or a state block that came from outside (a host, another machine, an older
// version, a damaged project). One home for each range: callers clamp through these and
// never restate the bounds. A non-finite float takes the setting's default.
// Pure functions; any thread.
#pragma once

#include <cmath>
#include <cstdint>

struct TINT_RANGE
{
    int32_t lo, hi;
};

struct TFLOAT_RANGE
{
    float lo, hi, fallback;
};

struct TDOUBLE_RANGE
{
    double lo, hi, fallback;
};

// Into lo..hi; wide input so that no stored 32-bit value can overflow on the way.
constexpr int32_t clampToRange (int64_t value, TINT_RANGE range) noexcept
{
    return value < range.lo ? range.lo : (value > range.hi ? range.hi : (int32_t) value);
}

// Into lo..hi; NaN and infinities take the fallback.
inline float clampToRange (float value, TFLOAT_RANGE range) noexcept
{
    if (! std::isfinite (value))
        return range.fallback;
    return value < range.lo ? range.lo : (value > range.hi ? range.hi : value);
}

inline double clampToRange (double value, TDOUBLE_RANGE range) noexcept
{
    if (! std::isfinite (value))
        return range.fallback;
    return value < range.lo ? range.lo : (value > range.hi ? range.hi : value);
}

// A stored byte that stands for a bool: 0 or 1, never anything else.
constexpr uint8_t asFlag (int64_t value) noexcept
{
    return value != 0 ? 1 : 0;
}

// A float that has no range of its own but must be a number.
inline float finiteOr (float value, float fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

// Positions, views, timing.
constexpr TINT_RANGE RANGE_GROUP { 0, 7 };
constexpr TINT_RANGE RANGE_POSITION_ID { 0, 127 };
constexpr TINT_RANGE RANGE_VIEW_POSITION { 0, 15 };
constexpr TINT_RANGE RANGE_VIEW_MODE { 0, 18 };
constexpr TINT_RANGE RANGE_SYNC_INDEX { 0, 6 };
constexpr TINT_RANGE RANGE_CHANNEL_MODE { 0, 5 };
constexpr TINT_RANGE RANGE_LATENCY { 0, 16777215 };
constexpr TINT_RANGE RANGE_INTERPOLATION { 0, 5 };
constexpr TINT_RANGE RANGE_REFRESH_RATE { 1, 5 };
constexpr TINT_RANGE RANGE_WAVE_GRID { 0, 6 };
constexpr TINT_RANGE RANGE_NOTE { 0, 11 };
constexpr TINT_RANGE RANGE_OCTAVE { -2, 4 };
constexpr TINT_RANGE RANGE_AUTO_HZ_MODE { 0, 2 };
constexpr TINT_RANGE RANGE_AUTO_HZ_OCTAVE { 1, 4 };
constexpr TINT_RANGE RANGE_GRADIENT_MAP { 0, 3 };
constexpr TINT_RANGE RANGE_PAINT_MODE { 0, 2 };     // stroke, fill, both
constexpr TINT_RANGE RANGE_DISPLAY_MODE { 0, 2 };   // spectrum only, both, waveforms only
constexpr TINT_RANGE RANGE_EDITOR_WIDTH { 720, 3840 };
constexpr TINT_RANGE RANGE_EDITOR_HEIGHT { 180, 2160 };
constexpr TINT_RANGE RANGE_MONITOR_HZ { 30, 500 };

constexpr TFLOAT_RANGE RANGE_VIEW_SCALE { 0.2f, 6.0f, 1.0f };
constexpr TFLOAT_RANGE RANGE_FREE_HZ { 0.1f, 4000.0f, 2.0f };
constexpr TFLOAT_RANGE RANGE_COLLISION_SCALE { 0.05f, 20.0f, 1.0f };
constexpr TFLOAT_RANGE RANGE_COLLISION_TILT { 0.0f, 1.0f, 0.5f };
constexpr TFLOAT_RANGE RANGE_WAVE_SPLIT { 0.25f, 0.75f, 0.5f };
constexpr TFLOAT_RANGE RANGE_SCOPE_WIDTH { 0.25f, 1.0f, 1.0f };
constexpr TFLOAT_RANGE RANGE_ROLL { 0.0f, 1.0f, 0.0f };
constexpr TFLOAT_RANGE RANGE_MARKER_A { 0.0f, 1.0f, 0.25f };
constexpr TFLOAT_RANGE RANGE_MARKER_B { 0.0f, 1.0f, 0.75f };
constexpr TFLOAT_RANGE RANGE_GRADIENT_CORRECTION { -0.5f, 0.5f, 0.0f };
constexpr float DB_LINE_DEFAULT = -6.02f;
constexpr float DB_LINE_MAX = 12.0f;                            // the reference dB line, on every path
constexpr TDOUBLE_RANGE RANGE_DB_LINE_DIALOG { -24.0, 12.0, DB_LINE_DEFAULT };
constexpr float MARKER_DRAG_MAX = 0.99f;                        // a dragged time marker stops short of the sweep's end
constexpr TDOUBLE_RANGE RANGE_MARKER_DIALOG { 0.0, 100.0, 25.0 };   // percent
constexpr TDOUBLE_RANGE RANGE_TEMPO { 5.0, 2400000.0, 150.01 };

// Spectrum and spectrogram.
constexpr TINT_RANGE RANGE_FFT_GRID { 0, 4 };
constexpr TINT_RANGE RANGE_FFT_WINDOW { 0, 7 };
constexpr TINT_RANGE RANGE_FFT_SIZE_INDEX { 0, 5 };   // order 10..15
constexpr TINT_RANGE RANGE_FFT_RATE_INDEX { 0, 4 };
constexpr TINT_RANGE RANGE_FFT_LOW_END { 0, 4 };
constexpr TINT_RANGE RANGE_FFT_BAR_COUNT { 4, 255 };
constexpr TINT_RANGE RANGE_SPECTRO_Y_RES { 0, 3 };
constexpr TINT_RANGE RANGE_SPECTRO_COLOUR_MAP { 0, 5 };
constexpr TINT_RANGE RANGE_SPECTRO_ORIENTATION { 0, 3 };

constexpr TFLOAT_RANGE RANGE_FFT_MIN_DB { -120.0f, -24.0f, -60.0f };
constexpr TFLOAT_RANGE RANGE_FFT_MAX_DB { -24.0f, 24.0f, 0.0f };
constexpr TFLOAT_RANGE RANGE_FFT_AVG_DECAY { 0.001f, 0.5f, 0.08f };
constexpr TFLOAT_RANGE RANGE_FFT_PEAKS_DECAY { 0.0f, 1.0f, 0.5f };
constexpr TFLOAT_RANGE RANGE_FFT_TILT { 0.0f, 1.0f, 0.5f };
constexpr TFLOAT_RANGE RANGE_FFT_SMOOTH_FACTOR { 0.01f, 1.0f, 0.5f };
constexpr TFLOAT_RANGE RANGE_FFT_COLOUR_MIX { 0.0f, 1.0f, 0.5f };
constexpr TFLOAT_RANGE RANGE_SPECTRO_BIAS { 0.1f, 1.5f, 0.45f };
constexpr TFLOAT_RANGE RANGE_SPECTRO_GAIN { 0.125f, 8.0f, 1.0f };
constexpr TFLOAT_RANGE RANGE_SPECTRO_ALPHA { 0.0f, 1.0f, 0.5f };

// Meters. The two VU dB ends take their limits from TSOUND_STORE::vu_db_limits.
constexpr TINT_RANGE RANGE_CORRO_SAMPLES { 32, 384 };
constexpr TINT_RANGE RANGE_VU_PEAK_HOLD_MS { 100, 10000 };
constexpr TINT_RANGE RANGE_VU_RMS_WINDOW_MS { 100, 500 };
constexpr TINT_RANGE RANGE_VU_ORIENT { 0, 2 };
constexpr TINT_RANGE RANGE_LUFS_PLACEMENT { 0, 1 };
constexpr int32_t VU_RMS_RING_LENGTH = 48000;   // samples per channel of TSOUND_STORE::vu_rms_ring
constexpr TINT_RANGE RANGE_VU_RMS_WINDOW { 1, VU_RMS_RING_LENGTH };   // samples

constexpr TFLOAT_RANGE RANGE_METERS_SPLIT { 0.2f, 0.8f, 0.5f };
constexpr TFLOAT_RANGE RANGE_METERS_DIVIDER { 0.25f, 0.8f, 0.5f };   // the right panel's own divider drag
constexpr TFLOAT_RANGE RANGE_CORRO_SCALE { 0.25f, 4.0f, 1.0f };
constexpr TFLOAT_RANGE RANGE_CORRO_DECAY { 0.01f, 0.5f, 0.1f };
constexpr TFLOAT_RANGE RANGE_VU_POWER { 1.0f, 5.0f, 2.0f };
constexpr TFLOAT_RANGE RANGE_VU_SPEED { 0.01f, 1.0f, 0.01f };
constexpr TFLOAT_RANGE RANGE_LUFS_SIZE { 0.5f, 2.0f, 1.0f };

// vu_db_limits: default, lowest, highest of dB min, then of dB max.
inline TFLOAT_RANGE vuDbMinRange (const float limits[6]) noexcept { return { limits[1], limits[2], limits[0] }; }
inline TFLOAT_RANGE vuDbMaxRange (const float limits[6]) noexcept { return { limits[4], limits[5], limits[3] }; }

// The VU meter's two dB ends, each in its range; dB max always lies above dB min, so the
// scale never divides by a zero width (the built-in limits keep them 6 dB apart anyway).
struct TVU_DB_ENDS
{
    float min, max;
};
inline TVU_DB_ENDS clampVuDbEnds (float dbMin, float dbMax, const float limits[6]) noexcept
{
    TVU_DB_ENDS ends { clampToRange (dbMin, vuDbMinRange (limits)), clampToRange (dbMax, vuDbMaxRange (limits)) };
    if (! (ends.max > ends.min))
        ends.max = ends.min + 1.0f;
    return ends;
}

// The VU RMS window in samples for a window in ms: at least 0.1 s, at most the ring.
// The ms value is clamped to its range first; a rate that is no number gives 1 sample.
inline int32_t vuRmsWindowSamples (int32_t windowMs, double sampleRate) noexcept
{
    if (! std::isfinite (sampleRate) || sampleRate <= 0.0)
        return 1;
    const int32_t ms = clampToRange (windowMs, RANGE_VU_RMS_WINDOW_MS);
    const double shortest = std::floor (sampleRate * 0.1);
    const double wanted = std::floor (ms * 0.001 * sampleRate);
    const double samples = std::fmin (std::fmax (shortest, wanted), (double) VU_RMS_RING_LENGTH);
    return samples < 1.0 ? 1 : (int32_t) samples;
}
