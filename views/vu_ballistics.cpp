/*
 * Turns meter samples and the stored settings into per-row levels, peaks and RMS, and maps between
 * dB and pixel positions for the bars, marks and gestures. A paint builds a TVU_SETTINGS with
 * vuSettings, sizes its read with vuSamplesToRead, then hands the rows, a TVU_HISTORY from
 * vuHistory and the time to vuRunBallistics. The RMS ring, its write position and the smoothing
 * weight live in the sound store and the process-wide globals, so every caller advances the same
 * ring. The pan, zoom and wheel gestures take and return the dB ends and finish through
 * clampVuDbEnds.
 */
#include "views/vu_ballistics.h"

#include "engine/numeric_helpers.h"
#include "engine/sound_store.h"

#include <cmath>

int32_t vu_rms_pos = 0;
// A weight of 1 would leave the RMS unchanged; the meter sets a start value once, at its first
// reading paint, guarded by vu_rms_weight_set.
float vu_rms_weight = 1.0f;
uint8_t vu_rms_weight_set = 0;
// Rows are drawn before the scale updates this, so they use the previous paint's 0 dB position;
// 800 serves until the first scale is drawn.
int32_t vu_zero_db_x = 800;

const int32_t vu_marks_coarse[14] = { -72, -48, -36, -30, -24, -18, -12, -6, -3, 0, 3, 6, 9, 12 };
const int32_t vu_marks_medium[21] = { -72, -60, -48, -42, -36, -33, -30, -27, -24, -21, -18,
                                      -15, -12, -9, -6, -3, 0, 3, 6, 9, 12 };
const int32_t vu_marks_fine[37] = { -72, -60, -48, -42, -36, -33, -30, -27, -24, -21,
                                    -18, -17, -16, -15, -14, -13, -12, -11, -10, -9, -8, -7, -6,
                                    -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 9, 12 };

int32_t vuZeroIndex (const int32_t* marks, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        if (marks[i] == 0)
            return i;
    return -1;
}

void vuRowsFor (int32_t channelMode, bool alwaysLr, int32_t& rows, int32_t channels[2]) noexcept
{
    // Modes 0 to 3 give one row whose channel index is the mode itself; 4 gives L and R, and modes
    // above 4 give M and S.
    const int32_t mode = alwaysLr ? 4 : clampToRange (channelMode, RANGE_CHANNEL_MODE);
    if (mode < 4)
    {
        rows = 1;
        channels[0] = channels[1] = mode;
    }
    else
    {
        rows = 2;
        channels[0] = mode == 4 ? METER_LEFT : METER_MID;
        channels[1] = mode == 4 ? METER_RIGHT : METER_SIDE;
    }
}

TVU_SETTINGS vuSettings (const TSOUND_STORE& store)
{
    TVU_SETTINGS s;
    for (int i = 0; i < 6; ++i)
        s.db_limits[i] = store.vu_db_limits[i];
    const auto ends = clampVuDbEnds (store.vu_db_min, store.vu_db_max, s.db_limits);
    s.db_min = ends.min;
    s.db_max = ends.max;
    s.power = clampToRange (store.vu_power, RANGE_VU_POWER);
    s.speed = clampToRange (store.vu_speed, RANGE_VU_SPEED);
    s.peak_hold_ms = clampToRange (store.vu_peak_hold_ms, RANGE_VU_PEAK_HOLD_MS);
    s.rms_window = clampToRange (store.vu_rms_window, RANGE_VU_RMS_WINDOW);
    s.show_rms = store.vu_show_rms != 0;
    s.frozen = store.frozen.load() != 0;
    // A non-finite, zero or negative rate would spoil the fall exponent and the sample count, so
    // 44100 is used instead.
    s.sample_rate = std::isfinite (store.sample_rate) && store.sample_rate > 0.0 ? store.sample_rate : 44100.0;
    s.rate_factor = std::isfinite (store.rate_factor) && store.rate_factor > 0.0 ? store.rate_factor : 1.0;
    vuRowsFor (store.channel_mode, store.vu_always_lr != 0, s.rows, s.channels);
    return s;
}

int32_t vuSamplesToRead (int64_t elapsedMs, double sampleRate) noexcept
{
    const double n = (double) elapsedMs * 0.001 * sampleRate;
    // The negated test also sends NaN and negative elapsed times to 100. Example: 20 ms at 48000
    // Hz reads 960; 500 ms at 44100 Hz gives 22050, capped to 8192.
    if (! (n > 100.0))
        return 100;
    return n >= 8192.0 ? 8192 : (int32_t) n;
}

TVU_HISTORY vuHistory (TSOUND_STORE& store) noexcept
{
    return { store.vu_rms_ring, &vu_rms_pos, &vu_rms_weight };
}

void vuRunBallistics (TVU_CHANNEL* channels, const TVU_SETTINGS& s, const TMETER_SOURCE& source,
                      int32_t n, int64_t now, TVU_HISTORY history)
{
    const int rows = s.rows == 2 ? 2 : 1;
    const int32_t window = clampToRange (s.rms_window, RANGE_VU_RMS_WINDOW);

    // 4. - 5. Intake, newest sample first.
    for (int r = 0; r < rows; ++r)
        channels[r].current = s.frozen ? channels[r].level : 0.0f;
    if (! s.frozen)
    {
        // The window may have shrunk since the position was stored, so it is reduced into
        // 0..window-1 first; both rows write at this one position.
        int32_t pos = positiveModulo (*history.pos, window);
        for (int32_t i = 0; i < n; ++i)
        {
            for (int r = 0; r < rows; ++r)
            {
                auto& c = channels[r];
                const float x = source.sample (s.channels[r], i);
                if (s.show_rms)
                    history.ring[r][pos] = 2.0f * x * x;
                c.current = std::fmax (c.current, std::abs (x));
                if (c.current > c.peak)
                {
                    c.peak = c.current;
                    c.peak_time = now;
                }
            }
            pos = (pos + 1) % window;
        }
        *history.pos = pos;
    }

    // 6. - 7. The level falls 40 dB a second before the speed factor; the RMS weight only falls.
    const float a = (float) (std::pow (0.01, (double) n / s.sample_rate) * (1.0 - s.speed));
    *history.weight = (1.0f - s.speed) * *history.weight;
    const float w = *history.weight;

    // 8. RMS over the whole window: the ring holds 2 x^2, so a full-scale sine reads 1.
    if (s.show_rms)
        for (int r = 0; r < rows; ++r)
        {
            double sum = 0.0;
            // The whole window is summed, including slots still zero after a reset, so the RMS
            // climbs gradually after one.
            for (int32_t k = 0; k < window; ++k)
                sum += history.ring[r][k];
            auto& c = channels[r];
            c.rms = w * c.rms + (1.0f - w) * (float) std::sqrt (std::fmax (0.0, sum) / window);
        }

    // While frozen the RMS above still moves towards the unchanged ring, but hold, level and
    // average stay as they are.
    if (s.frozen)
        return;

    for (int r = 0; r < rows; ++r)
    {
        auto& c = channels[r];
        // 9. Hold, then a slow slide to the level.
        if (now - c.peak_time > s.peak_hold_ms)
        {
            // After the hold the peak closes 5% of its gap to the level per paint; below 0.001
            // (-60 dB) it drops to 0 instead of creeping.
            c.peak = 0.95f * c.peak + 0.05f * c.level;
            if (c.peak < 0.001f)
                c.peak = 0.0f;
        }
        // 10. Attack at once, fall by a.
        if (c.current > c.level)
            c.level = c.current;
        else
            c.level = a * c.level + (1.0f - a) * c.current;
        c.current = c.level;
        // 11.
        if (s.show_rms)
            c.rms_average = 0.01f * c.rms + 0.99f * c.rms_average;
    }
}

int32_t vuAmplitudeToX (float v, float dbMin, float dbMax, float power, int32_t K, int32_t R) noexcept
{
    float f = 0.0f;
    const float magnitude = std::abs (v);
    if (magnitude > 0.0f)   // exactly 0 (and NaN) sit at the left end
    {
        const float d = 20.0f * std::log10 (magnitude);
        f = (d - dbMin) / (dbMax - dbMin);
        // A negative base with a fractional power would give NaN, so amplitudes below dbMin keep a
        // negative f and land left of K.
        if (f >= 0.0f)
            f = std::pow (f, power);
    }
    const float x = (float) K + f * (float) (R - K);
    // The negated test sends R, anything beyond and infinity to R; negatives go to 0. Example: v
    // 0.5, -60..6 dB, power 2, K 0, R 200: d ≈ -6.02, f ≈ 0.818, squared ≈ 0.669, x ≈ 133.
    if (! (x < (float) R))
        return R;
    return x > 0.0f ? (int32_t) x : 0;
}

double vuMarkX (double db, float dbMin, float dbMax, float power, int32_t K, int32_t R) noexcept
{
    const double base = (db - dbMin) / ((double) dbMax - dbMin);
    // Marks below dB min are never drawn; they stay at the left end rather than become NaN.
    return K + (base > 0.0 ? std::pow (base, (double) power) : 0.0) * (R - K);
}

double vuXToDb (double x, float dbMin, float dbMax, float power, int32_t K, int32_t R) noexcept
{
    if (R == K)
        return dbMin;
    const double base = (x - K) / (double) (R - K);
    // Inverts vuMarkX: x 133.78 with the same ends gives base 0.669, its square root 0.818, and
    // -60 + 66 × 0.818 ≈ -6 dB.
    return dbMin + ((double) dbMax - dbMin) * (base > 0.0 ? std::pow (base, 1.0 / power) : 0.0);
}

double vuZoomFraction (float dbMin, float dbMax, const float limits[6]) noexcept
{
    const double narrowest = (double) limits[4] - limits[2];   // max_lo - min_hi
    const double widest = (double) limits[5] - limits[1];      // max_hi - min_lo
    // With the default limits narrowest is 6 and widest 92, so -60..6 dB gives (66 - 6) / 86 ≈
    // 0.70; a zero denominator yields 1.
    const double z = (((double) dbMax - dbMin) - narrowest) / (widest - narrowest);
    return std::isfinite (z) ? z : 1.0;
}

TVU_MARKS vuMarksFor (double z) noexcept
{
    if (z < 0.2)
        return { vu_marks_fine, 37, vuZeroIndex (vu_marks_fine, 37) };
    if (z < 0.4)
        return { vu_marks_medium, 21, vuZeroIndex (vu_marks_medium, 21) };
    return { vu_marks_coarse, 14, vuZeroIndex (vu_marks_coarse, 14) };
}

namespace
{
    double ratio (double a, double b) noexcept
    {
        return b != 0.0 && std::isfinite (a / b) ? a / b : 0.0;
    }
}

TVU_DB_ENDS vuPan (TVU_DB_ENDS ends, double z, float dxNorm, int32_t barWidth, int32_t topWidth, const float limits[6]) noexcept
{
    if (barWidth > 0 && topWidth > 0)
    {
        // Example: z 0.5, dxNorm 0.1, bar 212 of 400 px: 0.525 × 2.4 / 0.53 ≈ 2.38 dB; the shift
        // shrinks with z, so close zoom pans finely.
        const double g = (0.75 - 0.45 * z) * (z * dxNorm * 48.0) / ((double) barWidth / topWidth);
        ends.min = (float) (ends.min - g);
        // The max moves g times the min's span over the max's span; with the default limits 62 /
        // 24 ≈ 2.58.
        ends.max = (float) (ends.max - g * ratio ((double) limits[2] - limits[1], (double) limits[5] - limits[4]));
    }
    return clampVuDbEnds (ends.min, ends.max, limits);
}

TVU_DB_ENDS vuZoom (TVU_DB_ENDS ends, double z, float dyNorm, double q, const float limits[6]) noexcept
{
    // The dB at fraction q of the range stays put: the min gains q·e and the narrower span loses
    // q·e there. Example: z 0.5, dyNorm 0.1 give e 6; q 0.25 raises the min 1.5 and lowers the max
    // 4.5.
    const double e = z * dyNorm * 2.5 * 48.0;
    ends.min = (float) (ends.min + q * e);
    ends.max = (float) (ends.max - (1.0 - q) * e);
    return clampVuDbEnds (ends.min, ends.max, limits);
}

TVU_DB_ENDS vuWheel (TVU_DB_ENDS ends, double c, float deltaY, const float limits[6]) noexcept
{
    const auto minRange = vuDbMinRange (limits);
    const auto maxRange = vuDbMaxRange (limits);
    const double minShare = ratio ((double) ends.min - minRange.lo, (double) minRange.hi - minRange.lo);
    // Share is where an end sits in its own range (0 at lo, 1 at hi): the min's step falls to a
    // tenth near hi, the max's grows from a tenth to full. c 1 moves only the min, c 0 only the
    // max.
    ends.min = clampToRange ((float) (ends.min + (1.0 - 0.9 * minShare) * c * deltaY * 24.0), minRange);
    const double maxShare = ratio ((double) ends.max - maxRange.lo, (double) maxRange.hi - maxRange.lo);
    ends.max = clampToRange ((float) (ends.max - (0.9 * maxShare + 0.1) * (1.0 - c) * deltaY * 6.0), maxRange);
    return clampVuDbEnds (ends.min, ends.max, limits);
}
