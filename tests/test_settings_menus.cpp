// The settings pages built headless: each page's rows found by caption and fired with
// synthetic events, against the store and the process-wide FFT configuration.
#include "editor/menus/fft_menu.h"
#include "editor/menus/meters_menu.h"
#include "editor/menus/spectrogram_menu.h"
#include "engine/fft_config.h"
#include "engine/sound_store.h"
#include "tests/menu_fixture.h"
#include "tests/state_fixture.h"
#include "engine/spectrum_settings.h"
#include "views/fft_tables.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Fixture shared by the page tests. It wires a menu context to the process-wide store and records
// what the page asks of its owner: the cells it refreshes and the editor relayouts it requests.
// Tests can check those requests without a toolbar or an editor.
struct TPAGE_RIG : ::testing::Test
{
    // Holds the JUCE GUI runtime for the fixture's lifetime; the pages build real components,
    // which need it even with no window on screen.
    juce::ScopedJuceInitialiser_GUI gui;
    TTEST_HOME home = redirectHome (false, false);
    // A reference to the store from getSoundStore, the same object the page's rows write to, so a
    // value a row sets can be read straight back here.
    TSOUND_STORE& s = *getSoundStore();
    TMENU_CONTEXT context;
    TMENU_PAGE page;
    std::vector<int> refreshed;
    int relayouts = 0;

    void SetUp() override
    {
        context.store = &s;
        context.menu_scale = 1.2f;
        context.own_cell = METERS_PAGE_CELL;
        // Each refreshed cell is appended in order, so a test can expect an exact list, such as a
        // single METERS_PAGE_CELL after one right-click.
        context.refresh_cell = [this] (int cell) { refreshed.push_back (cell); };
        context.relayout_editor = [this] { ++relayouts; };
    }

    // Finds a row by caption and gives it bounds. Throwing names the missing caption in the
    // failure instead of dereferencing null, and the layout is what lets presses at positions like
    // { 20, 10 } land inside the row.
    template <typename W>
    W& widget (const juce::String& caption)
    {
        auto* w = page.findAs<W> (caption);
        if (w == nullptr)
            throw std::runtime_error (("no widget " + caption).toStdString());
        layoutRow (*w);
        return *w;
    }

    // Marks a slot as both in use and enabled, so code that walks the active analysers, such as
    // resizeSpectrograms, includes it.
    void use (int position)
    {
        s.slots[position].in_use = 1;
        s.slots[position].enabled = 1;
    }
};

// Builds nothing itself; each of its tests chooses which page to build.
struct SettingsMenu : TPAGE_RIG {};
// Each page fixture builds its page in SetUp after the base has wired the context, so the builder
// sees the store, the scale and the callbacks.
struct MetersMenu : TPAGE_RIG { void SetUp() override { TPAGE_RIG::SetUp(); buildMetersPage (page, context); } };
struct SpectroMenu : TPAGE_RIG { void SetUp() override { TPAGE_RIG::SetUp(); buildSpectrogramPage (page, context); } };
struct FftMenu : TPAGE_RIG { void SetUp() override { TPAGE_RIG::SetUp(); buildFftPage (page, context); } };

// Every setting the three pages bind, as plain values.
std::vector<double> pageSettings (const TSOUND_STORE& s)
{
    // Fields from the store and the fft_ globals are read side by side, so comparing two snapshots
    // with == catches a write to either kind.
    const auto& f = s.fft;
    const auto& sp = f.spectro;
    return { s.corro_scale, (double) s.corro_samples, (double) s.corro_glow, s.corro_decay, (double) s.vu_always_lr,
             (double) s.vu_show_rms, s.vu_db_max, s.vu_db_min, s.vu_power, (double) s.vu_peak_hold_ms,
             (double) s.vu_rms_window_ms, (double) s.vu_rms_window, s.vu_speed, (double) s.vu_orient,
             (double) s.show_corrolometer, s.meters_split, (double) s.show_vu_meter,
             (double) sp.realtime, (double) sp.y_res_index, (double) sp.colour_map, (double) sp.tint_from_sound,
             sp.bias, sp.gain, (double) sp.scroll, (double) sp.orientation, sp.alpha, (double) sp.only, (double) sp.show,
             (double) fft_order, (double) f.rate_index, (double) fft_window_type, (double) f.optimize_redux, fft_max_db,
             fft_min_db, fft_avg_decay, (double) f.grid, (double) fft_enhance_bass, (double) fft_use_smooth,
             fft_smooth_factor, (double) fft_use_tilt, fft_tilt, (double) fft_peaks_curve, fft_peaks_decay,
             (double) f.stroke, (double) f.fill, (double) s.show_collisions, s.collision_scale, s.collision_tilt,
             (double) fft_use_bars, (double) fft_colour_per_bar, fft_colour_mix, (double) fft_bar_count,
             (double) f.stack_fft, (double) f.zoom_fft, (double) f.show_values, (double) f.follow_mouse,
             (double) s.layers_as_sum, (double) fft_inspect_max, (double) fft_low_end_index, (double) f.frame_length };
}
}

// ---- the common frame ---------------------------------------------------------------------------

TEST_F (SettingsMenu, OpeningAndClosingWithoutAChangeChangesNoSetting)
{
    // A snapshot taken before all three pages are built; equality at the end shows that building
    // alone writes no bound setting.
    const auto before = pageSettings (s);
    for (auto* build : { &buildMetersPage, &buildSpectrogramPage, &buildFftPage })
    {
        // Reset before each build, so the check below proves that each builder raises the flag
        // itself.
        settings_menu_open = 0;
        TMENU_PAGE fresh;
        (*build) (fresh, context);
        EXPECT_EQ (settings_menu_open, 1);
        EXPECT_GT (fresh.widgets.size(), 10);
    }
    EXPECT_EQ (pageSettings (s), before);
    // No row was fired, so no cell may have been asked to refresh.
    EXPECT_TRUE (refreshed.empty());
}

TEST_F (SettingsMenu, SizesAndAnchorsFollowTheMenuScale)
{
    // Expected width, row height and left anchor for each page, at the fixture's menu_scale of
    // 1.2.
    struct Case { void (*build) (TMENU_PAGE&, const TMENU_CONTEXT&); int w, h, offset; };
    for (const auto& c : { Case { &buildMetersPage, 120, 28, 180 }, Case { &buildSpectrogramPage, 180, 36, 50 },
                           Case { &buildFftPage, 180, 36, 150 } })
    {
        TMENU_PAGE p;
        c.build (p, context);
        EXPECT_EQ (p.item_width, c.w);
        EXPECT_EQ (p.item_height, c.h);
        // standard_height is expected to equal item_height on every page.
        EXPECT_EQ (p.standard_height, c.h);
        EXPECT_EQ (p.left_offset, c.offset);
    }
}

TEST_F (SettingsMenu, HelpReachesTheRecordsConsoleOnlyWhenInstalled)
{
    TSTATE_FIXTURE state;
    auto& processor = state.add();
    auto* record = &processor.record;
    ASSERT_NE (record, nullptr);
    context.record = record;
    buildMetersPage (page, context);
    auto& split = widget<kiv_slider> ("Split ratio");
    // context.record is set, but its on_message is still empty here, so hovering must call
    // nothing.
    split.mouseEnter (pointerEvent (split, { 20, 10 }));   // nothing installed: nothing happens

    juce::String shown;
    int level = -1;
    record->on_message = [&] (const juce::String& text, int l) { shown = text; level = l; };
    // Once installed, hovering a row sends that row's help text to the record's console callback
    // at level 0.
    split.mouseEnter (pointerEvent (split, { 20, 10 }));
    EXPECT_EQ (shown, "Ratio between corro and vu meter if both are on.");
    EXPECT_EQ (level, 0);
}

TEST_F (SettingsMenu, ARebuildWaitsForTheAudioFrameToLeave)
{
    buildFftPage (page, context);
    auto& size = widget<kiv_combobox> (" FFT size: ");
    std::atomic<bool> inFrame { false }, left { false };
    // Plays the audio thread: it holds a use of fft_handover for 100 ms, long enough that a
    // rebuild which did not wait would finish first.
    std::thread audio ([&] {
        THANDOVER_USE use (fft_handover);
        inFrame = true;
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        left = true;
    });
    // Spins until the frame has been entered, so the rebuild below surely starts while the
    // handover is held.
    while (! inFrame)
        std::this_thread::yield();
    // List results are 1-based; as both size tests expect, result 4 gives order 13 (an 8192-point
    // FFT) and result 6 gives order 15.
    size.applyListResult (4);   // "8K"
    // left is set only after the sleep, so seeing it true proves that applyListResult blocked
    // until the handover was released.
    EXPECT_TRUE (left.load());   // the tables changed only after the frame had left
    EXPECT_EQ (fft_order, 13);
    audio.join();
}

// ---- meters -------------------------------------------------------------------------------------

TEST_F (MetersMenu, RightClickOnDbMaxRestoresTheRangeDefault)
{
    // The fresh store opens at 6 dB, and the right-click default of 3 dB differs from it, so the
    // reset is visible.
    EXPECT_FLOAT_EQ (s.vu_db_max, 6.0f);
    s.vu_redraw = 0;
    rightClick (widget<kiv_slider> ("dB max"));
    EXPECT_FLOAT_EQ (s.vu_db_max, 3.0f);
    EXPECT_EQ (s.vu_redraw, 1);
    // The page's own cell is METERS_PAGE_CELL from SetUp, and it is refreshed exactly once.
    EXPECT_EQ (refreshed, std::vector<int> { METERS_PAGE_CELL });
    rightClick (widget<kiv_slider> ("dB min"));
    EXPECT_FLOAT_EQ (s.vu_db_min, -60.0f);
}

TEST_F (MetersMenu, RmsWindowInSamples)
{
    struct Case { double rate; const char* typed; int ms; int samples; };
    // The cases trace samples as rate × ms / 1000: 44100 × 100 gives 4410 and 44100 × 300 gives
    // 13230. Typed 9999 is held to 500 ms (8000 × 0.5 = 4000). 192000 × 500 would give 96000 but
    // is expected as 48000. Rate 1 gives 0.1, which is expected as 1.
    for (const auto& c : { Case { 44100.0, "100", 100, 4410 }, Case { 44100.0, "300", 300, 13230 },
                           Case { 192000.0, "500", 500, 48000 }, Case { 8000.0, "9999", 500, 4000 },
                           Case { 1.0, "100", 100, 1 } })
    {
        // The rate is set before each apply, because the sample count is derived from it when the
        // typed text is applied.
        s.sample_rate = c.rate;
        auto& rms = widget<kiv_sliderInt> ("rms window");
        rms.editor.setText (c.typed, false);
        rms.applyTypedText();
        EXPECT_EQ (s.vu_rms_window_ms, c.ms) << c.rate;
        EXPECT_EQ (s.vu_rms_window, c.samples) << c.rate;
    }
}

TEST_F (MetersMenu, PeakHoldIsLogarithmicAndLayoutRowsRaiseTheirRequests)
{
    // Drag position 58 on the row is expected to map to about 1000 ms on the logarithmic scale,
    // within 15 ms.
    dragTo (widget<kiv_sliderInt> ("peak hold"), { 58, 10 });
    EXPECT_NEAR (s.vu_peak_hold_ms, 1000, 15);

    s.meters_visibility_changed = 0;
    // Hiding a meter changes the layout, so the press raises meters_visibility_changed as well as
    // clearing show_vu_meter.
    pressAt (widget<kiv_bool> ("Vu meter"), { 20, 10 });
    EXPECT_EQ (s.show_vu_meter, 0);
    EXPECT_EQ (s.meters_visibility_changed, 1);

    s.meters_visibility_changed = 0;
    rightClick (widget<kiv_slider> ("scale"));
    EXPECT_EQ (s.meters_visibility_changed, 1);

    auto* orient = page.findAs<kiv_listbox> ("orient");
    ASSERT_NE (orient, nullptr);
    // The orient list stacks its items and needs a taller row: at 94 px high, a press at y 80
    // falls on the third item, index 2.
    layoutRow (*orient, 120, 94);
    pressAt (*orient, { 20, 80 });
    EXPECT_EQ (s.vu_orient, 2);
    // A change of orientation changes the editor layout, so the page calls relayout_editor exactly
    // once.
    EXPECT_EQ (relayouts, 1);
}

// ---- spectrogram --------------------------------------------------------------------------------

TEST_F (SpectroMenu, YRezGivesEveryAnalyserItsRows)
{
    use (0);
    use (3);
    // Sweep and frame lengths are set and the spectrograms sized first, so images exist whose
    // height the Y rez change can be seen to alter.
    s.dur.sweep_samples = 16384.0;
    s.fft.frame_length = 1024;
    s.resizeSpectrograms (0);

    auto& yRez = widget<kiv_combobox> (" Y rez: ");
    // At frame length 1024 the caption opens at 512.
    EXPECT_EQ (yRez.caption, " Y rez: 512");
    // Result 4 gives index 3 and exponent 3, and each image is expected at 4096 rows: the sum
    // analyser's and those of the two slots marked in use.
    yRez.applyListResult (4);
    EXPECT_EQ (s.fft.spectro.y_res_index, 3);
    EXPECT_EQ (s.fft.spectro.y_res_exponent, 3);
    for (auto* analyser : { &s.fft.sum_analyser, &s.fft.analysers[0], &s.fft.analysers[3] })
        EXPECT_EQ (analyser->images[1].getHeight(), 4096);
    EXPECT_EQ (s.fft.spectro.images[1].getHeight(), 4096);
}

TEST_F (SpectroMenu, GreyscaleMapAndRedrawRows)
{
    // Result 6 selects map 5, whose 64 stops must form a grey ramp: stop i has value i / 63, so
    // stop 0 is black and stop 63 is white.
    widget<kiv_combobox> (" Color: ").applyListResult (6);
    EXPECT_EQ (s.fft.spectro.colour_map, 5);
    ASSERT_EQ (spectro_stop_count, 64);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (juce::Colour (spectro_stop_argb[i]), juce::Colour::fromHSV (0.0f, 0.0f, (float) i / 63.0f, 1.0f)) << i;

    s.fft.redraw = 0;
    // Toggling a view row sets fft.redraw as well as its own flag.
    pressAt (widget<kiv_bool> ("Spectro only"), { 20, 10 });
    EXPECT_EQ (s.fft.spectro.only, 1);
    EXPECT_EQ (s.fft.redraw, 1);
    rightClick (widget<kiv_slider> ("Spectro Gain "));
    // A right-click restores the spectrogram gain to 1.
    EXPECT_FLOAT_EQ (s.fft.spectro.gain, 1.0f);
}

// ---- FFT ----------------------------------------------------------------------------------------

TEST_F (FftMenu, SizeChoiceTravelsInTheStateBlock)
{
    auto& size = widget<kiv_combobox> (" FFT size: ");
    // Opens at 4K; result 6 gives order 15 and a size of 1 << 15 = 32768, and the caption follows.
    EXPECT_EQ (size.caption, " FFT size: 4K");
    size.applyListResult (6);   // "32K"
    EXPECT_EQ (fft_order, 15);
    EXPECT_EQ (fft_size, 32768);
    EXPECT_EQ (size.caption, " FFT size: 32K");

    // A processor saved after the change carries the new choice in its state block, read here at a
    // fixed byte offset.
    TSTATE_FIXTURE state;
    auto& processor = state.add();
    const auto image = hostSave (processor);
    // The size is checked first, so indexing the byte cannot read past the block.
    ASSERT_GT (image.size(), 361u);
    EXPECT_EQ (image[361], 5);
}

TEST_F (FftMenu, RateWindowAndLowEnd)
{
    // The rate factor is set to the ratio of 96 kHz to 44.1 kHz before the rate is chosen; the
    // expected frame length of 557 is taken under this factor.
    s.rate_factor = 96000.0 / 44100.0;
    widget<kiv_combobox> (" Rate: ").applyListResult (1);
    EXPECT_EQ (s.fft.rate_index, 0);
    EXPECT_EQ (s.fft.frame_length, 557);

    widget<kiv_combobox> (" Window: ").applyListResult (8);
    EXPECT_EQ (fft_window_type, 7);

    // Result 1 gives low end index 0 and a lowest bin of 0.5, and it leaves the axis cache at
    // width 1.
    widget<kiv_combobox> (" Low end min: ").applyListResult (1);
    EXPECT_EQ (fft_low_end_index, 0);
    EXPECT_FLOAT_EQ (fft_lowest_bin, 0.5f);
    EXPECT_EQ (fft_axis_cache.getWidth(), 1);
}

TEST_F (FftMenu, OctavePresets)
{
    struct Case { int lowEnd; const char* menuButton; bool bars; int k; int bands; };
    // These rows are captured before any press, so their value_text can be checked after the
    // presets write the globals.
    auto& barCount = widget<kiv_sliderInt> ("Nb bars");
    auto& smooth = widget<kiv_slider> ("Smooth factor");
    // The two "octave" buttons: smoothing first, bars second, in row order.
    std::vector<kiv_button_nocb*> octave, third;
    for (auto* w : page.widgets)
    {
        if (w->caption == "octave") octave.push_back (dynamic_cast<kiv_button_nocb*> (w));
        if (w->caption == "1/3 octave") third.push_back (dynamic_cast<kiv_button_nocb*> (w));
    }
    ASSERT_EQ (octave.size(), 2u);
    ASSERT_EQ (third.size(), 2u);

    // Bar presets: octave gives 10 bars and third-octave gives 30, and the Nb bars row text
    // follows the value.
    pressAt (*octave[1], { 20, 10 });
    EXPECT_EQ (fft_bar_count, 10);
    EXPECT_EQ (barCount.value_text, "10");
    pressAt (*third[1], { 20, 10 });
    EXPECT_EQ (fft_bar_count, 30);
    // Smoothing presets write fixed fractions of 251 and update the row text; 6/251 shows as 0.02.
    pressAt (*octave[0], { 20, 10 });
    EXPECT_FLOAT_EQ (fft_smooth_factor, 6.0f / 251.0f);
    EXPECT_EQ (smooth.value_text, "0.02");
    pressAt (*third[0], { 20, 10 });
    EXPECT_FLOAT_EQ (fft_smooth_factor, 26.0f / 251.0f);

    // With a lowest bin of 0.5, the same bar presets are expected to give 12 and 36 bars.
    widget<kiv_combobox> (" Low end min: ").applyListResult (1);   // "~5.4 Hz": lowest bin 0.5
    pressAt (*octave[1], { 20, 10 });
    EXPECT_EQ (fft_bar_count, 12);
    pressAt (*third[1], { 20, 10 });
    EXPECT_EQ (fft_bar_count, 36);

    // A configuration that gives no number counts as the fewest bands.
    EXPECT_EQ (octaveBands (1, 0.0, 4096, 2.0), 4);
    EXPECT_EQ (octaveBands (3, 44100.0, 4096, 0.0), 4);
    EXPECT_EQ (octaveBands (3, 44100.0, 0, 2.0), 4);
}

TEST_F (FftMenu, TiltClearsAndEnhanceBass)
{
    auto& tilt = widget<kiv_slider_Tilt> ("Tilt");
    // The default tilt shows as 3.01 dB. Typing 0 rebuilds fft_tilt_table, so entry 100 becomes
    // 100^0 = 1.
    EXPECT_EQ (tilt.value_text, "3.01 dB");
    tilt.editor.setText ("0", false);
    tilt.applyTypedText();
    EXPECT_FLOAT_EQ (fft_tilt, 0.0f);
    EXPECT_FLOAT_EQ (fft_tilt_table[100], 1.0f);   // i^0: the tables were rebuilt

    pressAt (widget<kiv_bool> ("Use Tilt"), { 20, 10 });
    // After the toggle, the store's use_tilt mirrors the global.
    EXPECT_EQ (s.fft.use_tilt, fft_use_tilt);

    // Inspect Max is toggled on and then off. Each press clears the analyser averages, and the
    // flag ends back at 0.
    for (int toggle = 0; toggle < 2; ++toggle)
    {
        s.fft.analysers[0].average[0][5] = 0.7f;
        pressAt (widget<kiv_bool> ("Inspect Max"), { 20, 10 });
        EXPECT_EQ (s.fft.analysers[0].average[0][5], 0.0f) << toggle;
    }
    EXPECT_EQ (fft_inspect_max, 0);

    // The flash state and a wide axis cache are set first so the toggle's effects can be seen:
    // flash on, a start time stamped, and the cache collapsed to width 1.
    fft_bin_flash = 0;
    fft_bin_flash_start_ms = -1;
    fft_axis_cache = { 0, 0, 300, 200 };
    pressAt (widget<kiv_bool> ("Enhance Bass"), { 20, 10 });
    EXPECT_EQ (fft_enhance_bass, 1);
    EXPECT_EQ (fft_bin_flash, 1);
    EXPECT_GE (fft_bin_flash_start_ms, 0);
    EXPECT_EQ (fft_axis_cache.getWidth(), 1);

    auto& avg = widget<kiv_slider> ("Avg Decay");
    // Avg Decay shows with three decimals.
    EXPECT_EQ (avg.value_text, "0.080");
    // A right-click on Max dB restores 0 dB and asks for an FFT redraw.
    rightClick (widget<kiv_slider> ("Max dB"));
    EXPECT_FLOAT_EQ (fft_max_db, 0.0f);
    EXPECT_EQ (s.fft.redraw, 1);
}
