// Blocks of older versions: each version applies exactly the steps that its writer knew,
// in the fixed order, and resets or converts what it could not have stored.
#include "tests/state_fixture.h"
#include "engine/spectrum_settings.h"

#include <gtest/gtest.h>

namespace
{
    // What a version's restore is expected to do.
    struct TROW
    {
        // A version of -1 is read unsigned, so it ranks above every listed version and its row
        // expects every step, the same as 1305 and 1310.
        int32_t version;
        // True only for the oldest blocks: the dB line is reset up to 1087, and the markers up to
        // 1093.
        bool db_line_reset, markers_reset;
        // Each flag turns true at the first version that has its step: 1100, 1128, 1204 for roll,
        // and 1230.
        bool group_1100, group_1128, roll, group_1230;
        bool enabled_from_byte;   // else from the legacy hidden bytes
        // True only below 1100, for rows 1063 to 1099.
        bool hidden_8_to_15;      // positions 8..15 of group 0 come back disabled
        bool skin_copied;         // else converted from the legacy skin
        // These turn true at 1251, 1260, 1302 and 1305, in that order.
        bool group_1251, enhance_bass, low_end, global_latency;
    };

    // Colour 0 is expected to hold this value when the restore converts the legacy skin instead of
    // copying the block's own skin.
    constexpr uint32_t legacy_dark_background = 0xFF262929u;
    // The background that craftedBlock carries in its own skin; it is expected only from 1244 on,
    // when the skin is copied.
    constexpr uint32_t crafted_background = 0xFF123456u;
}

// Each row first restores a known current-version baseline, then a crafted block with the row's
// version, so every value the old version must leave alone still holds the baseline value.
TEST (StateMigration, EachVersionAppliesExactlyItsSteps)
{
    // Boundary versions sit next to their predecessor (1099/1100, 1127/1128, 1240/1241,
    // 1243/1244), so a step that starts one version early or late fails on one row.
    const TROW rows[] = {
        //  version  db     mark   1100   1128   roll   1230   enab   hid    skin   1251   bass   low    glat
        { 1063,      true,  true,  false, false, false, false, false, true,  false, false, false, false, false },
        { 1087,      true,  true,  false, false, false, false, false, true,  false, false, false, false, false },
        { 1093,      false, true,  false, false, false, false, false, true,  false, false, false, false, false },
        { 1099,      false, false, false, false, false, false, false, true,  false, false, false, false, false },
        { 1100,      false, false, true,  false, false, false, false, false, false, false, false, false, false },
        { 1127,      false, false, true,  false, false, false, false, false, false, false, false, false, false },
        { 1128,      false, false, true,  true,  false, false, false, false, false, false, false, false, false },
        { 1204,      false, false, true,  true,  true,  false, false, false, false, false, false, false, false },
        { 1230,      false, false, true,  true,  true,  true,  false, false, false, false, false, false, false },
        { 1240,      false, false, true,  true,  true,  true,  false, false, false, false, false, false, false },
        { 1241,      false, false, true,  true,  true,  true,  true,  false, false, false, false, false, false },
        { 1243,      false, false, true,  true,  true,  true,  true,  false, false, false, false, false, false },
        { 1244,      false, false, true,  true,  true,  true,  true,  false, true,  false, false, false, false },
        { 1251,      false, false, true,  true,  true,  true,  true,  false, true,  true,  false, false, false },
        { 1260,      false, false, true,  true,  true,  true,  true,  false, true,  true,  true,  false, false },
        { 1302,      false, false, true,  true,  true,  true,  true,  false, true,  true,  true,  true,  false },
        { 1305,      false, false, true,  true,  true,  true,  true,  false, true,  true,  true,  true,  true  },
        { 1310,      false, false, true,  true,  true,  true,  true,  false, true,  true,  true,  true,  true  },
        { -1,        false, false, true,  true,  true,  true,  true,  false, true,  true,  true,  true,  true  },   // read unsigned
    };

    TSTATE_FIXTURE f;
    auto& a = f.add();
    auto& s = f.store();
    const int own = a.record.instance_index;
    // Position 33 is the copy the crafted block lists; the baseline clears it, so only the 1251
    // step can link it to the record.
    const int copy = 33;

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("version " + std::to_string (row.version));

        // Baseline: a default block of the current version, all of group 0 enabled, no copy.
        TPRESET baseline;
        baseline.view.instance_index = (uint8_t) own;
        // Size index 2 means order 12 (10 + index, as NewFftSizeAndWindowAreBothTaken shows), and
        // window 2; both are expected whenever the 1100 step is skipped.
        baseline.fft.window_type = 2;
        baseline.fft.fft_size_index = 2;
        // 64 bars are expected when the 1128 step is skipped.
        baseline.fft.bar_count = 64;
        const char* names[8] = { "A", "B", "C", "D", "E", "F", "G", "H" };
        for (int g = 0; g < 8; ++g)
            writePresetText (baseline.group_names[g], names[g], true);
        hostRestore (a, baseline);
        s.slots[copy].reset();
        // All 16 positions of group 0 start enabled, so a 0 afterwards can only come from the
        // restore.
        for (int i = 0; i < 16; ++i)
            s.slots[i].enabled = 1;

        auto block = craftedBlock (own);
        block.version = row.version;
        // Legacy hidden byte 3 is set. Old versions therefore disable position 3, while from 1241
        // the enabled byte disables the instance's own position instead (see the checks on
        // enabled).
        block.view.legacy_hidden[3] = 1;
        block.copies[0] = (uint8_t) copy;
        hostRestore (a, block);
        const auto& v = a.record.preset.view;

        // Step 6 runs for every version.
        EXPECT_EQ (s.sync.index, 5);
        EXPECT_EQ (s.channel_mode, 4);
        EXPECT_EQ (s.slots[own].latency, 4321);
        EXPECT_EQ (s.slots[own].name, "kick");

        // The crafted block stores -12 dB and markers 0.375/0.625; the oldest versions replace
        // these with -6.02 and 0.25/0.75.
        EXPECT_EQ (v.db_line, row.db_line_reset ? -6.02f : -12.0f);
        EXPECT_EQ (v.marker_a, row.markers_reset ? 0.25f : 0.375f);
        EXPECT_EQ (v.marker_b, row.markers_reset ? 0.75f : 0.625f);

        EXPECT_EQ (s.show_ball, row.group_1100 ? 1 : 0);
        EXPECT_EQ (s.free_hz, row.group_1100 ? 3.5f : 2.0f);
        // Before 1100 the FFT settings keep the baseline: window 2 and order 12. From 1100 on, the
        // block's window 4 and order 11 are expected.
        EXPECT_EQ (fft_min_db, row.group_1100 ? -90.0f : -60.0f);
        EXPECT_EQ (fft_window_type, row.group_1100 ? 4 : 2);
        EXPECT_EQ (fft_order, row.group_1100 ? 11 : 12);
        EXPECT_EQ (s.view.sum_with_stack, row.group_1100 ? 1 : 0);

        EXPECT_EQ (s.wave_split, row.group_1128 ? 0.625f : 0.25f);
        EXPECT_EQ (fft_bar_count, row.group_1128 ? 100 : 64);
        EXPECT_EQ (s.fft.rate_index, row.group_1128 ? 4 : 2);
        EXPECT_EQ (s.fft.spectro.colour_map, row.group_1128 ? 5 : 0);

        EXPECT_EQ (s.roll, row.roll ? 0.375f : 0.0f);
        EXPECT_EQ (s.show_true_peaks, row.group_1230 ? 1 : 0);
        EXPECT_EQ (s.dsp.show_lufs, row.group_1230 ? 1 : 0);

        EXPECT_EQ (s.slots[own].enabled, row.enabled_from_byte ? 0 : 1);
        EXPECT_EQ (s.slots[3].enabled, row.enabled_from_byte ? 1 : 0);
        // Only versions below 1100 disable positions 8 to 15 of group 0.
        for (int i = 8; i < 16; ++i)
            EXPECT_EQ (s.slots[i].enabled, row.hidden_8_to_15 ? 0 : 1) << "position " << i;

        EXPECT_EQ (s.skin_main.colours[0], row.skin_copied ? crafted_background : legacy_dark_background);

        EXPECT_EQ (s.interpolation, row.group_1251 ? 5 : 3);
        EXPECT_EQ (s.corro_samples, row.group_1251 ? 300 : 192);
        EXPECT_EQ (s.groups.group_names[0], row.group_1251 ? "Drums" : "A");
        EXPECT_EQ (s.sets.masks[4], row.group_1251 ? 0x00100004 : 0);
        // From 1251 the block's copy list links position 33 to this instance's record.
        EXPECT_EQ (s.slots[copy].data.load(), row.group_1251 ? &a.record : nullptr);

        // The expectation is inverted here: 0 when the 1260 step runs, 1 otherwise.
        EXPECT_EQ (fft_enhance_bass, row.enhance_bass ? 0 : 1);
        EXPECT_EQ (fft_low_end_index, row.low_end ? 4 : 2);
        EXPECT_EQ (s.global_latency, row.global_latency ? 777 : 0);

        // Every version ends alike.
        EXPECT_TRUE (a.record.preset_applied.pending());
        EXPECT_EQ (s.repaint_all, 1);
        // take() clears the pending flag, so the next row's pending() reflects only its own
        // restore.
        a.record.preset_applied.take();
    }
}

// Version 1243 is below 1244, so the legacy skin is converted. Pair k lands at colours 2k and
// 2k+1: pair 8 fills 16 and 17, and pair 9 fills 18 and 19.
TEST (StateMigration, LegacySkinIsConvertedAndUpgraded)
{
    TSTATE_FIXTURE f;
    auto& a = f.add();
    auto& s = f.store();

    auto block = craftedBlock (a.record.instance_index);
    block.version = 1243;
    block.legacy_skin.version = 1050;
    block.legacy_skin.text_scale = 3.5f;
    block.legacy_skin.pairs[8] = { 0xFF000001u, 0xFF000002u };
    block.legacy_skin.pairs[9] = { 0xFF000003u, 0xFF000004u };
    hostRestore (a, block);

    EXPECT_EQ (s.skin_main.colours[16], 0xFF000001u);
    EXPECT_EQ (s.skin_main.colours[19], 0xFF000004u);
    // The stored text scale of 3.5 is not kept; 2.0 is expected.
    EXPECT_EQ (s.skin_main.text_scale, 2.0f);
    EXPECT_EQ (s.skin_main.version, 1310);
    // Stroke 8 is expected to take stroke 0's value after the upgrade.
    EXPECT_EQ (s.skin_main.stroke[8], s.skin_main.stroke[0]);
}

TEST (StateMigration, NewFftSizeAndWindowAreBothTaken)
{
    TSTATE_FIXTURE f;
    auto& a = f.add();
    // The starting order 12 and window 2 differ from the first case's values, so both changes are
    // visible.
    ASSERT_EQ (fft_order, 12);
    ASSERT_EQ (fft_window_type, 2);

    struct TCASE { uint8_t size_index, window; int order; };
    // The order is 10 plus the size index (3 gives 13, 5 gives 15), and the size is 2^order, e.g.
    // 8192. Cases 2 and 3 each change only one field, window or size.
    const TCASE cases[] = { { 3, 6, 13 }, { 3, 1, 13 }, { 0, 1, 10 }, { 5, 7, 15 } };
    for (const auto& c : cases)
    {
        auto block = craftedBlock (a.record.instance_index);
        block.fft.fft_size_index = c.size_index;
        block.fft.window_type = c.window;
        hostRestore (a, block);
        EXPECT_EQ (fft_order, c.order);
        EXPECT_EQ (fft_window_type, c.window);
        EXPECT_EQ (fft_size, 1 << c.order);
    }
}

// Each of the three low bytes maps to b/255 - 0.5. 0x7F gives about -0.002, yet exactly 0 is
// expected, so values near the middle snap to zero.
TEST (StateMigration, GradientCorrectionNearTheMiddleIsZero)
{
    TSTATE_FIXTURE f;
    auto& a = f.add();
    auto& s = f.store();

    auto block = craftedBlock (a.record.instance_index);
    block.view.gradient_correction = 0x007F7F7F;
    hostRestore (a, block);
    EXPECT_EQ (s.gradient.gain, 0.0f);
    EXPECT_EQ (s.gradient.contrast, 0.0f);
    EXPECT_EQ (s.gradient.saturation, 0.0f);

    // Low byte 0xC8 gives gain 200/255 - 0.5 ≈ 0.284, middle byte 0x00 gives contrast -0.5, and
    // high byte 0xFF gives saturation 0.5.
    block.view.gradient_correction = 0x00FF00C8;
    hostRestore (a, block);
    EXPECT_NEAR (s.gradient.gain, 200.0f / 255.0f - 0.5f, 1e-6f);
    EXPECT_NEAR (s.gradient.contrast, -0.5f, 1e-6f);
    EXPECT_NEAR (s.gradient.saturation, 0.5f, 1e-6f);
}

TEST (StateMigration, FreeHzRestoreSetsTheTempoAndRestartsTheCounter)
{
    TSTATE_FIXTURE f;
    auto& a = f.add();
    auto& s = f.store();
    // Nonzero counter and beat position, so the resets checked below are visible.
    a.record.sample_counter = 99999;
    a.record.beat_position = 12.0;

    auto block = craftedBlock (a.record.instance_index);
    block.view.tempo = 6000.0;
    hostRestore (a, block);
    EXPECT_EQ (s.tempo, 6000.0);
    EXPECT_EQ (a.record.sample_counter, 0);
    EXPECT_EQ (a.record.beat_position, 0.0);
    EXPECT_EQ (a.record.beat_position_raw, 0.0);

    // Without free-Hz mode the stored tempo is not applied.
    block.view.free_hz_mode = 0;
    // Tempo 90 with the mode off must leave the 6000 from the previous restore.
    block.view.tempo = 90.0;
    hostRestore (a, block);
    EXPECT_EQ (s.tempo, 6000.0);
}
