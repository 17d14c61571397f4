// Values from a block are brought into the ranges their own input paths allow: too low,
// too high, not a number. Flags come back as 0 or 1.
#include "engine/setting_ranges.h"
#include "tests/state_fixture.h"
#include "engine/spectrum_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace
{
    // A quiet NaN and an infinity are fed in as block values, so each clamp is tested on
    // non-finite input as well as on values that are simply too low or too high.
    constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf_f = std::numeric_limits<float>::infinity();

    // One test case: a field written into an otherwise crafted block, then read back from wherever
    // restoring puts it.
    struct TROW
    {
        // Label that goes with every failure message, so the row that failed is named.
        const char* field;
        // Writes only the value under test; every other field keeps what craftedBlock gives.
        std::function<void (TPRESET&)> store_in_block;
        // Reads the applied value after restore, widened to double so that ints, floats and
        // doubles all share one comparison. Several rows read a derived value rather than the
        // stored field, such as sync.beats, frame_length or vu_rms_window.
        std::function<double()> applied;
        // The value the restore must produce: a range bound for values out of range, and the
        // field's own fallback for NaN or infinity (free_hz gives 2.0, not its upper bound of
        // 4000).
        double expected;
    };
}

// Checks the clamp helpers alone, before they run through a restore.
TEST (StateClamp, RangeHelpers)
{
    // Integer input is passed as int64_t, so the full int32_t span reaches the clamp unchanged.
    // The latency range runs from 0 to 16777215.
    EXPECT_EQ (clampToRange ((int64_t) std::numeric_limits<int32_t>::min(), RANGE_LATENCY), 0);
    EXPECT_EQ (clampToRange ((int64_t) std::numeric_limits<int32_t>::max(), RANGE_LATENCY), 16777215);
    // RANGE_REFRESH_RATE tops out at 5, so 7 comes back as 5.
    EXPECT_EQ (clampToRange ((int64_t) 7, RANGE_REFRESH_RATE), 5);
    // A non-finite float gives the range's fallback, not a bound: both NaN and +inf give 2.0 for
    // free_hz, while the finite 0.05 is raised to the lower bound of 0.1.
    EXPECT_EQ (clampToRange (nan_f, RANGE_FREE_HZ), 2.0f);
    EXPECT_EQ (clampToRange (inf_f, RANGE_FREE_HZ), 2.0f);
    EXPECT_EQ (clampToRange (-inf_f, RANGE_VIEW_SCALE), 1.0f);
    EXPECT_EQ (clampToRange (0.05f, RANGE_FREE_HZ), 0.1f);
    // Doubles follow the same rule: NaN tempo gives the fallback 150.01.
    EXPECT_EQ (clampToRange (std::numeric_limits<double>::quiet_NaN(), RANGE_TEMPO), 150.01);
    // asFlag maps zero to 0 and any nonzero value, negatives included, to 1.
    EXPECT_EQ (asFlag (0), 0);
    EXPECT_EQ (asFlag (255), 1);
    EXPECT_EQ (asFlag (-1), 1);

    // An RMS window in milliseconds at a sample rate, with the expected window length in samples.
    struct TRMS { int32_t ms; double rate; int32_t samples; };
    // 100 ms at 44100 Hz is 100 * 44100 / 1000 = 4410 samples. 0 ms also gives 4410, and 99999 ms
    // gives 22050 (500 ms' worth), so the milliseconds are held to a range first. At 192 kHz, 500
    // ms expects 48000, not 96000, so the sample count is bounded beyond the millisecond range. A
    // NaN or zero rate still yields 1 sample, never 0.
    const TRMS rms[] = { { 100, 44100.0, 4410 }, { 500, 192000.0, 48000 }, { 0, 44100.0, 4410 },
                         { 99999, 44100.0, 22050 }, { 300, std::numeric_limits<double>::quiet_NaN(), 1 },
                         { 300, 0.0, 1 } };
    for (const auto& r : rms)
        EXPECT_EQ (vuRmsWindowSamples (r.ms, r.rate), r.samples) << r.ms << " ms at " << r.rate;
}

// Every clamped field restored from a block with a bad value comes back inside its range and
// finite.
TEST (StateClamp, OutOfRangeAndNonFiniteValuesOfEveryClampedField)
{
    // One fixture serves every row, so each restore lands on the state left by the previous one.
    // Each row must therefore set its own field and read only values that field decides.
    TSTATE_FIXTURE f;
    // The added instance; its record holds the editor size and the kept preset, which several rows
    // read back.
    auto& a = f.add();
    // The state that most rows read their applied value from.
    auto& s = f.store();
    auto& rec = a.record;

    // Rows are grouped by the part of the preset they touch. Some are worth tracing:
    // hide_peak_cross 7 becomes flag 1 and is read as show_peak_cross 0. values_show_bits 0xF2 has
    // bit 1 set and bit 0 clear, so values_show[1] * 10 + values_show[0] = 10. fft_size_index 200
    // gives order 15. rate_index 9 is checked twice, once as the held index 4 and once as the
    // frame_length of 4096 derived from it.
    const TROW rows[] = {
        // general
        { "editor_width low", [] (TPRESET& p) { p.editor_width = 0; }, [&] { return rec.editor_width; }, 720 },
        { "editor_width high", [] (TPRESET& p) { p.editor_width = 1 << 30; }, [&] { return rec.editor_width; }, 3840 },
        { "editor_height low", [] (TPRESET& p) { p.editor_height = -5; }, [&] { return rec.editor_height; }, 180 },
        { "editor_height high", [] (TPRESET& p) { p.editor_height = 99999; }, [&] { return rec.editor_height; }, 2160 },
        { "current_group", [] (TPRESET& p) { p.current_group = 200; }, [&] { return s.groups.current_group; }, 7 },
        { "interpolation", [] (TPRESET& p) { p.interpolation = 9; }, [&] { return s.interpolation; }, 5 },
        { "smooth_factor low", [] (TPRESET& p) { p.smooth_factor = 0; }, [] { return fft_smooth_factor; }, 0.01f },
        { "smooth_factor NaN", [] (TPRESET& p) { p.smooth_factor = nan_f; }, [] { return fft_smooth_factor; }, 0.5f },
        { "use_smooth", [] (TPRESET& p) { p.use_smooth = 7; }, [] { return fft_use_smooth; }, 1 },
        // view
        { "view_position low", [] (TPRESET& p) { p.view.view_position = -5; }, [&] { return s.view.selected_position; }, 0 },
        { "view_position high", [] (TPRESET& p) { p.view.view_position = 99; }, [&] { return s.view.selected_position; }, 15 },
        { "view_mode", [] (TPRESET& p) { p.view.view_mode = 99; }, [&] { return s.view.mode; }, 18 },
        { "sync_index low", [] (TPRESET& p) { p.view.sync_index = -3; }, [&] { return s.sync.index; }, 0 },
        { "sync_index high", [] (TPRESET& p) { p.view.sync_index = 7; }, [&] { return s.sync.beats; }, 16.0 },
        { "channel_mode low", [] (TPRESET& p) { p.view.channel_mode = std::numeric_limits<int32_t>::min(); }, [&] { return s.channel_mode; }, 0 },
        { "channel_mode high", [] (TPRESET& p) { p.view.channel_mode = 6; }, [&] { return s.channel_mode; }, 5 },
        { "paint_mode", [] (TPRESET& p) { p.view.paint_mode = 9; }, [&] { return s.paint_mode_index; }, 2 },
        { "sound_latency low", [] (TPRESET& p) { p.view.sound_latency = -1; }, [&] { return s.slots[0].latency; }, 0 },
        { "sound_latency high", [] (TPRESET& p) { p.view.sound_latency = 0x7FFFFFFF; }, [&] { return s.slots[0].latency; }, 16777215 },
        { "global_latency low", [] (TPRESET& p) { p.view.global_latency = -5; }, [&] { return s.global_latency; }, 0 },
        { "global_latency high", [] (TPRESET& p) { p.view.global_latency = 20000000; }, [&] { return s.global_latency; }, 16777215 },
        { "scale NaN", [] (TPRESET& p) { p.view.scale = nan_f; }, [&] { return s.view.scale; }, 1.0f },
        { "scale -inf", [] (TPRESET& p) { p.view.scale = -inf_f; }, [&] { return s.view.scale; }, 1.0f },
        { "scale low", [] (TPRESET& p) { p.view.scale = 0; }, [&] { return s.view.scale; }, 0.2f },
        { "scale high", [] (TPRESET& p) { p.view.scale = 100; }, [&] { return s.view.scale; }, 6.0f },
        { "refresh_rate low", [] (TPRESET& p) { p.view.refresh_rate = 0; }, [&] { return s.refresh_rate; }, 1 },
        { "refresh_rate high", [] (TPRESET& p) { p.view.refresh_rate = 9; }, [&] { return s.refresh_rate; }, 5 },
        { "wave_grid", [] (TPRESET& p) { p.view.wave_grid = 200; }, [&] { return s.wave_grid; }, 6 },
        { "show_wave_values", [] (TPRESET& p) { p.view.show_wave_values = 7; }, [&] { return s.show_wave_values; }, 1 },
        { "hide_peak_cross", [] (TPRESET& p) { p.view.hide_peak_cross = 7; }, [&] { return s.show_peak_cross; }, 0 },
        { "enabled", [] (TPRESET& p) { p.view.enabled = 9; }, [&] { return s.slots[0].enabled; }, 1 },
        { "id_offset", [] (TPRESET& p) { p.view.id_offset = 2; }, [&] { return s.id_offset; }, 1 },
        { "tempo NaN", [] (TPRESET& p) { p.view.tempo = std::numeric_limits<double>::quiet_NaN(); }, [&] { return s.tempo; }, 150.01 },
        { "tempo low", [] (TPRESET& p) { p.view.tempo = 1.0; }, [&] { return s.tempo; }, 5.0 },
        { "tempo high", [] (TPRESET& p) { p.view.tempo = 1e12; }, [&] { return s.tempo; }, 2400000.0 },
        { "db_line NaN", [] (TPRESET& p) { p.view.db_line = nan_f; }, [&] { return rec.preset.view.db_line; }, -6.02f },
        { "marker_a high", [] (TPRESET& p) { p.view.marker_a = 2; }, [&] { return rec.preset.view.marker_a; }, 1.0f },
        { "marker_a NaN", [] (TPRESET& p) { p.view.marker_a = nan_f; }, [&] { return rec.preset.view.marker_a; }, 0.25f },
        { "marker_b low", [] (TPRESET& p) { p.view.marker_b = -1; }, [&] { return rec.preset.view.marker_b; }, 0.0f },
        { "full_screen", [] (TPRESET& p) { p.view.full_screen = 5; }, [&] { return rec.preset.view.full_screen; }, 1 },
        { "free_hz NaN", [] (TPRESET& p) { p.view.free_hz = nan_f; }, [&] { return s.free_hz; }, 2.0f },
        { "free_hz low", [] (TPRESET& p) { p.view.free_hz = 0; }, [&] { return s.free_hz; }, 0.1f },
        { "free_hz high", [] (TPRESET& p) { p.view.free_hz = 1e9f; }, [&] { return s.free_hz; }, 4000.0f },
        { "note low", [] (TPRESET& p) { p.view.note = -1; }, [&] { return s.note; }, 0 },
        { "note high", [] (TPRESET& p) { p.view.note = 12; }, [&] { return s.note; }, 11 },
        { "octave low", [] (TPRESET& p) { p.view.octave = -9; }, [&] { return s.octave; }, -2 },
        { "octave high", [] (TPRESET& p) { p.view.octave = 9; }, [&] { return s.octave; }, 4 },
        { "collision_scale low", [] (TPRESET& p) { p.view.collision_scale = 0; }, [&] { return s.collision_scale; }, 0.05f },
        { "collision_scale NaN", [] (TPRESET& p) { p.view.collision_scale = nan_f; }, [&] { return s.collision_scale; }, 1.0f },
        { "collision_tilt high", [] (TPRESET& p) { p.view.collision_tilt = 2; }, [&] { return s.collision_tilt; }, 1.0f },
        { "wave_split low", [] (TPRESET& p) { p.view.wave_split = 0; }, [&] { return s.wave_split; }, 0.25f },
        { "wave_split NaN", [] (TPRESET& p) { p.view.wave_split = nan_f; }, [&] { return s.wave_split; }, 0.5f },
        { "scope_width high", [] (TPRESET& p) { p.view.scope_width = 2; }, [&] { return s.scope_width; }, 1.0f },
        { "roll NaN", [] (TPRESET& p) { p.view.roll = nan_f; }, [&] { return s.roll; }, 0.0f },
        { "roll high", [] (TPRESET& p) { p.view.roll = 3; }, [&] { return s.roll; }, 1.0f },
        { "auto_hz_mode", [] (TPRESET& p) { p.view.auto_hz_mode = 9; }, [&] { return s.auto_hz.mode; }, 2 },
        { "auto_hz_octave low", [] (TPRESET& p) { p.view.auto_hz_octave = 0; }, [&] { return s.auto_hz.octave; }, 1 },
        { "auto_hz_octave high", [] (TPRESET& p) { p.view.auto_hz_octave = 9; }, [&] { return s.auto_hz.octave; }, 4 },
        { "gradient_map", [] (TPRESET& p) { p.view.gradient_map = 9; }, [&] { return s.gradient.map; }, 3 },
        // spectrum
        { "fft grid", [] (TPRESET& p) { p.fft.grid = 9; }, [&] { return s.fft.grid; }, 4 },
        { "fft flag", [] (TPRESET& p) { p.fft.show_fft = 3; }, [&] { return s.fft.show_fft; }, 1 },
        { "min_db low", [] (TPRESET& p) { p.fft.min_db = -1000; }, [] { return fft_min_db; }, -120.0f },
        { "min_db NaN", [] (TPRESET& p) { p.fft.min_db = nan_f; }, [] { return fft_min_db; }, -60.0f },
        { "max_db high", [] (TPRESET& p) { p.fft.max_db = 100; }, [] { return fft_max_db; }, 24.0f },
        { "max_db inf", [] (TPRESET& p) { p.fft.max_db = inf_f; }, [] { return fft_max_db; }, 0.0f },
        { "avg_decay low", [] (TPRESET& p) { p.fft.avg_decay = 0; }, [] { return fft_avg_decay; }, 0.001f },
        { "peaks_decay NaN", [] (TPRESET& p) { p.fft.peaks_decay = nan_f; }, [] { return fft_peaks_decay; }, 0.5f },
        { "tilt high", [] (TPRESET& p) { p.fft.tilt = 5; }, [] { return fft_tilt; }, 1.0f },
        { "window", [] (TPRESET& p) { p.fft.window_type = 8; }, [] { return fft_window_type; }, 7 },
        { "fft size", [] (TPRESET& p) { p.fft.fft_size_index = 200; }, [] { return fft_order; }, 15 },
        { "bar_count", [] (TPRESET& p) { p.fft.bar_count = 0; }, [] { return fft_bar_count; }, 4 },
        { "rate_index", [] (TPRESET& p) { p.fft.rate_index = 9; }, [&] { return s.fft.rate_index; }, 4 },
        { "frame_length", [] (TPRESET& p) { p.fft.rate_index = 9; }, [&] { return s.fft.frame_length; }, 4096 },
        { "low_end_index", [] (TPRESET& p) { p.fft.low_end_index = 9; }, [] { return fft_low_end_index; }, 4 },
        { "spectro_y_res", [] (TPRESET& p) { p.fft.spectro_y_res = 9; }, [&] { return s.fft.spectro.y_res_exponent; }, 3 },
        { "colour_map", [] (TPRESET& p) { p.fft.colour_map = 9; }, [&] { return s.fft.spectro.colour_map; }, 5 },
        { "orientation", [] (TPRESET& p) { p.fft.orientation = 9; }, [&] { return s.fft.spectro.orientation; }, 3 },
        { "spectro_bias low", [] (TPRESET& p) { p.fft.spectro_bias = 0; }, [&] { return s.fft.spectro.bias; }, 0.1f },
        { "spectro_gain NaN", [] (TPRESET& p) { p.fft.spectro_gain = nan_f; }, [&] { return s.fft.spectro.gain; }, 1.0f },
        { "spectro_gain high", [] (TPRESET& p) { p.fft.spectro_gain = 99; }, [&] { return s.fft.spectro.gain; }, 8.0f },
        // meters
        { "meters_split low", [] (TPRESET& p) { p.meters_split = 0; }, [&] { return s.meters_split; }, 0.2f },
        { "meters_split NaN", [] (TPRESET& p) { p.meters_split = nan_f; }, [&] { return s.meters_split; }, 0.5f },
        { "corro_scale high", [] (TPRESET& p) { p.corro_scale = 9; }, [&] { return s.corro_scale; }, 4.0f },
        { "corro_decay low", [] (TPRESET& p) { p.corro_decay = 0; }, [&] { return s.corro_decay; }, 0.01f },
        { "vu_db_max high", [] (TPRESET& p) { p.vu_db_max = 99; }, [&] { return s.vu_db_max; }, 12.0f },
        { "vu_db_max NaN", [] (TPRESET& p) { p.vu_db_max = nan_f; }, [&] { return s.vu_db_max; }, 3.0f },
        { "vu_db_min low", [] (TPRESET& p) { p.vu_db_min = -999; }, [&] { return s.vu_db_min; }, -80.0f },
        { "vu_db_min high", [] (TPRESET& p) { p.vu_db_min = 0; }, [&] { return s.vu_db_min; }, -18.0f },
        { "corro_samples low", [] (TPRESET& p) { p.corro_samples = 0; }, [&] { return s.corro_samples; }, 32 },
        { "corro_samples high", [] (TPRESET& p) { p.corro_samples = 100000; }, [&] { return s.corro_samples; }, 384 },
        { "vu_power low", [] (TPRESET& p) { p.vu_power = 0; }, [&] { return s.vu_power; }, 1.0f },
        { "vu_power NaN", [] (TPRESET& p) { p.vu_power = nan_f; }, [&] { return s.vu_power; }, 2.0f },
        { "vu_peak_hold_ms", [] (TPRESET& p) { p.vu_peak_hold_ms = -1; }, [&] { return s.vu_peak_hold_ms; }, 100 },
        { "vu_rms_window_ms", [] (TPRESET& p) { p.vu_rms_window_ms = 9999; }, [&] { return s.vu_rms_window_ms; }, 500 },
        { "vu_rms_window", [] (TPRESET& p) { p.vu_rms_window_ms = 9999; }, [&] { return s.vu_rms_window; }, 22050 },
        { "vu_speed high", [] (TPRESET& p) { p.vu_speed = 9; }, [&] { return s.vu_speed; }, 1.0f },
        { "vu_orient", [] (TPRESET& p) { p.vu_orient = 9; }, [&] { return s.vu_orient; }, 2 },
        { "lufs_placement", [] (TPRESET& p) { p.lufs_placement = 9; }, [] { return lufs_placement; }, 1 },
        { "lufs_size NaN", [] (TPRESET& p) { p.lufs_size = nan_f; }, [] { return lufs_size; }, 1.0f },
        { "lufs_size high", [] (TPRESET& p) { p.lufs_size = 9; }, [] { return lufs_size; }, 2.0f },
        { "lufs bits", [] (TPRESET& p) { p.lufs_show_bits = -1; }, [] { return lufs_show_source_name; }, 1 },
        { "values bits", [] (TPRESET& p) { p.view.values_show_bits = 0xF2; }, [&] { return s.values_show[1] * 10 + s.values_show[0]; }, 10 },
        { "corro_glow", [] (TPRESET& p) { p.corro_glow = 200; }, [&] { return s.corro_glow; }, 1 },
        // skin
        { "skin text_scale NaN", [] (TPRESET& p) { p.skin.text_scale = nan_f; }, [&] { return s.skin_main.text_scale; }, 1.2f },
        { "skin colour id base", [] (TPRESET& p) { p.skin.first_sound_colour_id = 250; }, [&] { return s.skin_main.first_sound_colour_id; }, 66 },
    };

    // Each row starts from a freshly crafted block, so one row's bad value is never carried into
    // the next block.
    for (const auto& row : rows)
    {
        // The block is made for this instance's index, so the restore applies to instance a.
        auto block = craftedBlock (rec.instance_index);
        row.store_in_block (block);
        // The restore does the clamping: the test sets no range itself, so any value that passes
        // was held by the restore path.
        hostRestore (a, block);
        const double got = row.applied();
        // Checked apart from the nearness test, so a NaN or infinity that slipped through is
        // reported as such under the row's name.
        EXPECT_TRUE (std::isfinite (got)) << row.field;
        // The tolerance scales with the expected value: 1e-6 for values up to 1, but 2.4 for the
        // tempo bound of 2400000. This absorbs float-to-double rounding in values like 0.01f or
        // -6.02f without hiding a wrong bound.
        EXPECT_NEAR (got, row.expected, 1e-6 * std::max (1.0, std::abs (row.expected))) << row.field;
    }
}
